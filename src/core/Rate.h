#pragma once

#include <QtGlobal>

// A tax rate of a totalizer in hundredths of a percent (1800 is 18 %), with the
// number of digits its integral part is written with: the printer's codes give two
// ("05,00"), a rate typed in a box as many as it has ("5,00"). Both the list and
// the document write a rate in the form it came in, so a reduction taken from a
// file keeps the form the receiving side has always had from it.
class Rate
{
public:
    constexpr Rate() = default;
    static constexpr Rate fromHundredths(qint64 hundredths, int integralDigits = 1)
    {
        return Rate(hundredths, integralDigits);
    }

    constexpr qint64 hundredths() const { return m_hundredths; }
    constexpr int integralDigits() const { return m_integralDigits; }
    constexpr bool isZero() const { return m_hundredths == 0; }

    friend constexpr bool operator==(Rate, Rate) = default;

private:
    constexpr Rate(qint64 hundredths, int integralDigits)
        : m_hundredths(hundredths)
        , m_integralDigits(integralDigits)
    { }

    qint64 m_hundredths = 0;
    int m_integralDigits = 1;
};
