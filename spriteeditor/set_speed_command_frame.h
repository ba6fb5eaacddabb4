#pragma once
#include "spriteeditor/command_frame.h"

#include <cstdint>

// <SetSpeed>: from this entry on, playback waits speed milliseconds between two shown entries.
class CSetSpeedCommandFrame : public CCommandFrame
{
public:
    static constexpr int32_t kType = 0;
    static constexpr uint16_t kDefaultSpeed = 100;

    int32_t GetType() const override { return kType; }
    // Asks for a new speed with the "Set speed" dialog (16 to 65535 ms); Cancel changes nothing.
    bool EditParameters() override;
    // An orange cell with "Speed" and "<speed> ms" in black.
    void Draw(QPainter& dc, int x, int y, int w, int h) const override;

    uint16_t GetSpeed() const { return m_speed; }
    void SetSpeed(uint16_t speed);

private:
    uint16_t m_speed = kDefaultSpeed;
};
