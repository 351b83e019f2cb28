// Making the line of an interface.
#include "qmsoak/SoakLines.h"

// Picks the maker function that fits an interface and passes the connection's settings on to it.
// The makers are declared here by hand, so these signatures must stay in step with their
// definitions, or the program will not link.
std::unique_ptr<CSoakLine> SoakMakeSsiLine(SoakContext&, uint32_t, bool, uint32_t);
std::unique_ptr<CSoakLine> SoakMakeCmiLine(SoakContext&, uint32_t, bool, uint32_t);
std::unique_ptr<CSoakLine> SoakMakeDpiLine(SoakContext&, uint32_t, bool);
std::unique_ptr<CSoakLine> SoakMakeSdiLine(SoakContext&, uint32_t, bool, uint32_t);
std::unique_ptr<CSoakLine> SoakMakeSqiLine(SoakContext&, uint32_t, bool, uint32_t);
std::unique_ptr<CSoakLine> SoakMakeBdiLine(SoakContext&, uint32_t, bool, uint32_t);

std::unique_ptr<CSoakLine> SoakMakeLine(SoakIface Iface, SoakContext& Ctx, uint32_t Number,
                                        bool Tls, uint32_t Window)
{
    switch (Iface) {
    case SoakIface::Ssi:
        return SoakMakeSsiLine(Ctx, Number, Tls, Window);
    case SoakIface::Cmi:
        return SoakMakeCmiLine(Ctx, Number, Tls, Window);
    case SoakIface::Dpi:
        // Window is dropped: this line runs its requests one after another on its own thread.
        return SoakMakeDpiLine(Ctx, Number, Tls);
    case SoakIface::Sdi:
        return SoakMakeSdiLine(Ctx, Number, Tls, Window);
    case SoakIface::Sqi:
        return SoakMakeSqiLine(Ctx, Number, Tls, Window);
    case SoakIface::Bdi:
        // One batch at a time: asking for the next counts the last as received.
        return SoakMakeBdiLine(Ctx, Number, Tls, 1);
    }
    // Reached only with a value that is none of the enumerators; the caller then gets a null
    // pointer.
    return nullptr;
}
