#include "core/emulation.h"

#include <algorithm>

#include "core/apu.h"
#include "core/cpu.h"
#include "core/gameSession.h"
#include "core/globals.h"
#include "core/mapper.h"
#include "core/ppu.h"

void createGameObjects() {
    gCpu = new cpu();
    gPpu = new ppu();
    gApu = new apu();
}

void destroyGameObjects() {
    delete gApu;
    gApu = nullptr;
    delete gPpu;
    gPpu = nullptr;
    delete gCpu;
    gCpu = nullptr;
}

void resetGameObjects() {
    gCpu->reset();
    gPpu->reset();
    gPpu->spriteOverflow = 0;
    gPpu->sprite0Hit = 0;
    gPpu->oamAddr = 0;
    gApu->reset();
}

void cpuStep(float dotsPerCpuCycle) {
    cpu& c = *gCpu;
    ppu& p = *gPpu;
    c.fetchOpcode();
    p.advance(catchUpTarget(c.cycles, dotsPerCpuCycle));
    gApu->advance(c.cycles);
    if (gMapper->clockedByCpu) gMapper->cpuClock(c.cycles);
    c.executeOpcode();
    if (p.nmiPending) {
        c.nmi();
        p.nmiPending = 0;
    }
}

uint32_t frameEnd() {
    cpu& c = *gCpu;
    ppu& p = *gPpu;
    apu& a = *gApu;
    p.frameComplete = 0;
    a.sync();
    // Before a state load changes the ring: the samples are this frame's.
    if (a.output.feedsDevice) mixFrameForDevice(a);
    // A whole number of 341-cycle units that every counter has passed, so none of them
    // moves relative to another and none can wrap below zero.
    const uint32_t common = std::min({c.cycles, a.cycles, p.dotCounter / 3});
    const uint32_t removed = common / 341 * 341;
    c.cycles -= removed;
    a.removeCycles(removed);
    p.removeDots(3 * removed);
    gMapper->frameEnd(removed);
    serveStateRequests();
    return removed;
}
