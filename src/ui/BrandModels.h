#pragma once

#include <QStringView>

#include <array>
#include <span>

// The printer models offered for each brand. The blanks and the empty item are part
// of the data: a model chosen from the list reaches the document as it stands.
namespace BrandModels {

struct Brand
{
    QStringView name;
    std::span<const QStringView> models;
};

inline constexpr std::array<QStringView, 7> Bematech{
    u"MP2000", u"MP2100", u"MP3000", u"MP4000", u"MP4200", u"MP6000", u"MP7000"};
inline constexpr std::array<QStringView, 5> Daruma{u"FS600", u"FS700", u"MACH ", u"MACH2 ", u"FS800I"};
inline constexpr std::array<QStringView, 4> Elgin{u"FITLOGGERII", u"QUICK", u"KFISCAL", u""};
inline constexpr std::array<QStringView, 3> Sweda{u"ST100", u"ST120", u"ST200"};
inline constexpr std::array<QStringView, 2> Zpm{u"MT100", u"MFDFIT1E"};
// Known models of a brand that the brand list does not offer.
inline constexpr std::array<QStringView, 8> Epson{u"TMT81FBII ", u"TMT81FBIII ", u"TMT88FBII  ", u"TMT88FBIII ",
    u"TMT800F    ", u"TMH6000FBII ", u"TMH6000FBIII ", u"TMT900F      "};

inline constexpr std::array<Brand, 6> Brands{{
    {u"Bematech", Bematech},
    {u"Daruma", Daruma},
    {u"Elgin", Elgin},
    {u"Sweda", Sweda},
    {u"Zpm", Zpm},
    {u"Epson", Epson},
}};

// The brand box's list, in order.
inline constexpr std::array<QStringView, 5> Offered{u"Bematech", u"Daruma", u"Elgin", u"Sweda", u"Zpm"};

// The models of a brand text compared exactly (case, accents and blanks count);
// none for any other text.
inline std::span<const QStringView> modelsOf(QStringView brand)
{
    for (const Brand &b : Brands) {
        if (b.name == brand)
            return b.models;
    }
    return {};
}

} // namespace BrandModels
