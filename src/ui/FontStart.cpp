#include "ui/FontStart.h"

#ifdef REDUCAOZ_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

FontStart::FontStart()
{
#ifdef REDUCAOZ_FONTCONFIG
    // Qt's font database starts fontconfig the same way; a configuration read already
    // is taken as it is.
    m_reading = std::thread([] { FcInit(); });
#endif
}

FontStart::~FontStart()
{
    join();
}

void FontStart::join()
{
    if (m_reading.joinable())
        m_reading.join();
}
