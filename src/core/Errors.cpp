#include "core/Errors.h"

#include <new>

using namespace Qt::StringLiterals;

QString failureSentence(std::exception_ptr failure) noexcept
{
    // Literals are static data: the fallbacks need no memory of their own.
    static const QString outOfMemory = u"Não há memória para concluir a operação."_s;
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const ReducaoError &error) {
            return error.message();
        } catch (const std::bad_alloc &) {
            return outOfMemory;
        } catch (const std::exception &error) {
            // The library's own words, which the operator may quote to a technician.
            return u"Erro inesperado: %1"_s.arg(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            return u"Erro inesperado."_s;
        }
    } catch (...) {
        // Composing the sentence failed too: there is no memory left for it.
        return outOfMemory;
    }
}
