#pragma once

#include <thread>

// The system's font configuration read on a thread of its own, started at the top of
// main, while the application connects to the window system: reading it (some sixty
// configuration files and the font cache, on Linux) is the longest single step of
// the window's start. join() before the first text is laid out; a start that never
// gets there is joined by the destructor. Where the fonts do not come from
// fontconfig, there is nothing to read ahead.
class FontStart
{
public:
    FontStart();
    ~FontStart();
    FontStart(const FontStart &) = delete;
    FontStart &operator=(const FontStart &) = delete;

    void join();

private:
    std::thread m_reading;
};
