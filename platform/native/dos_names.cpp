#include "platform/native/dos_names.h"

#include <algorithm>

#include "platform/dos_errors.h"

namespace native {

namespace {

// Characters no DOS name can hold.
bool bad_name_char(unsigned char c) {
    return c < 0x20 || std::string_view("\"*+,:;<=>?[]|").find(char(c)) != std::string_view::npos;
}

bool separator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string dos_upper(std::string_view name) {
    std::string s(name);
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

// The result is usable only when 0 is returned: out is cleared at the start, but a later bad step
// leaves the folders gathered so far.
uint16_t split_dos_path(std::string_view path, DosPath& out) {
    out = DosPath{};
    if (path.size() >= 2 && path[1] == ':') {
        if (path[0] != 'C' && path[0] != 'c') return dos_path_not_found;
        path.remove_prefix(2);
    }
    while (!path.empty() && separator(path.front())) path.remove_prefix(1);

    std::vector<std::string> steps;
    size_t start = 0;
    // Runs one past the end so that the last step is stored too. An empty path or a trailing
    // separator thus yields an empty step, which is refused below.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !separator(path[i])) continue;
        steps.emplace_back(path.substr(start, i - start));
        start = i + 1;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        bool last = i + 1 == steps.size();
        if (step.empty()) return dos_path_not_found;
        if (step == "." && !last) continue;
        if (step == ".." && !last) {
            // C:\A\..\B ends with no folders and the name B; C:\..\B has nothing to remove and
            // fails.
            if (out.folders.empty()) return dos_path_not_found;
            out.folders.pop_back();
            continue;
        }
        if (step == "." || step == "..") return dos_path_not_found;
        if (std::any_of(step.begin(), step.end(), [](char c) { return bad_name_char(uint8_t(c)); }))
            return last ? 2 : 3;
        if (last) out.name = step;
        else out.folders.push_back(step);
    }
    return 0;
}

std::optional<std::string> match_host_name(std::string_view dos_name,
                                           const std::vector<std::string>& host_names) {
    if (dos_name == "." || dos_name == "..") return std::nullopt;
    std::string upper = dos_upper(dos_name);
    std::optional<std::string> best;
    for (const std::string& h : host_names) {
        // An exact match wins wherever it stands in the list. Otherwise, of qbasic.exe and
        // QBasic.exe the second is taken, as Q sorts before q.
        if (h == upper) return h;
        if (dos_upper(h) != upper) continue;
        if (!best || h < *best) best = h;
    }
    return best;
}

}  // namespace native
