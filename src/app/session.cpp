/*
 * Maps each area to its flag: p1 to p5 close theirs when true; only master opens the audit log.
 */
#include "app/session.h"

namespace qv {

bool allowed(const Session& s, Area area)
{
    switch (area) {
    case Area::Members: return !s.p1;
    case Area::Dues: return !s.p2;
    case Area::CashBook: return !s.p3;
    case Area::Settings: return !s.p4;
    case Area::Agreements: return !s.p5;
    case Area::AuditLog: return s.master;
    }
    return false;
}

}  // namespace qv
