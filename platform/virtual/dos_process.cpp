// The modelled DOS's process services (INT 21h): disk reset, interrupt
// vectors, version, break checking, terminate and the extended error.
#include "platform/virtual/machine.h"

namespace virt {

bool dos_process_service(Machine& m, pc::Regs& r) {
    switch (r.ah) {
    case 0x0D:
        ++m.disk_resets;
        if (m.drive) m.drive->flush_all();
        return true;
    case 0x25:
        m.memory[r.al * 4 + 0] = uint8_t(r.dx);
        m.memory[r.al * 4 + 1] = uint8_t(r.dx >> 8);
        m.memory[r.al * 4 + 2] = uint8_t(r.ds);
        m.memory[r.al * 4 + 3] = uint8_t(r.ds >> 8);
        return true;
    case 0x30:
        if (m.dos_major < 2) return true;  // DOS 1 has no such call: AL stays 0
        r.al = m.dos_major;
        r.ah = m.dos_minor;
        r.bx = 0xFF00;
        r.cx = 0;
        return true;
    case 0x33:
        if (r.al == 0x00) r.dl = m.break_flag;
        else if (r.al == 0x01) m.break_flag = r.dl & 1;
        return true;
    case 0x35: {
        pc::FarPtr v = m.vector(r.al);
        r.es = v.segment;
        r.bx = v.offset;
        return true;
    }
    case 0x4C:
        m.terminate(r.al, false);
    case 0x59:
        if (m.dos_major < 3) return true;
        r.ax = m.extended_error;
        r.bh = 0;
        r.bl = 1;
        r.ch = 0;
        return true;
    default:
        return false;
    }
}

}  // namespace virt
