// The store layer as the classes in it see the program: the host, the run state, the file
// helpers and the record store, and the few calls the store makes to the layers above it.
// The application object is a StoreLayer, so a class here keeps a reference to it (named app_
// as everywhere) and reaches no further up than this.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host.h"
#include "store/files.h"
#include "store/record_store.h"
#include "store/run_state.h"

namespace torvela {

// What the files and records ask of the screens above them; the application implements it.
class StoreCalls {
public:
    // A record or line file could not be read or written: the message on the row, waiting for
    // a key.
    virtual void show_io_error(std::string_view message, int row) = 0;
    // An I/O error was reported (shown or not): the screen beneath is drawn again in full.
    virtual void io_error_reported() = 0;
    // A notice on the row that asks for nothing but a key to go on.
    virtual void show_notice(std::string_view message, int row) = 0;
    // Lets keys typed during long work reach the input state.
    virtual void poll_command() = 0;
    // A database's directory became the current directory; the file prompts offer it next.
    virtual void directory_entered(std::string_view directory) = 0;
    // Colour 1 to 6 as a database's settings records give them.
    virtual void set_colour(int index, std::uint8_t attribute) = 0;
    // The database in use is left (for another, or to open it again): no search of it can be
    // repeated any more, and no link of its menu is followed.
    virtual void database_left() = 0;
    // A database has been opened and its settings loaded.
    virtual void database_opened() = 0;
    // The output file was closed: a print job that went to it has ended.
    virtual void end_print_job() = 0;

protected:
    StoreCalls() = default;
    ~StoreCalls() = default;
    StoreCalls(const StoreCalls&) = default;
    StoreCalls& operator=(const StoreCalls&) = default;
};

struct StoreLayer {
    StoreLayer(platform::Host& host_services, StoreCalls& calls)
        : host(host_services), files(*this), store(*this), store_calls(calls)
    {
    }
    StoreLayer(const StoreLayer&) = delete;
    StoreLayer& operator=(const StoreLayer&) = delete;

    platform::Host& host;
    RunState run;
    FileHelpers files;
    RecordStore store;
    StoreCalls& store_calls;
};

}  // namespace torvela
