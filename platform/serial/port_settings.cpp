/*
 * Maps port settings to and from the text of the settings file. Table lookups turn each enum into
 * its spelling and back, and speeds go through a table of baud rates. storeSettings and
 * loadSettings write and read one section with those spellings. Parsing is tolerant: text is
 * trimmed and names compare without case. Anything unknown yields no value, so loadSettings leaves
 * that setting untouched.
 */
#include "platform/serial/port_settings.h"

#include "platform/core/ini_file.h"

#include <array>
#include <utility>

namespace serial {

namespace {

// clang-format off
constexpr std::array<std::pair<BaudRate, int>, 16> kBaudRates{{
    {BaudRate::Custom, 0},        {BaudRate::br110, 110},       {BaudRate::br300, 300},
    {BaudRate::br600, 600},       {BaudRate::br1200, 1200},     {BaudRate::br2400, 2400},
    {BaudRate::br4800, 4800},     {BaudRate::br9600, 9600},     {BaudRate::br14400, 14400},
    {BaudRate::br19200, 19200},   {BaudRate::br38400, 38400},   {BaudRate::br56000, 56000},
    {BaudRate::br57600, 57600},   {BaudRate::br115200, 115200}, {BaudRate::br128000, 128000},
    {BaudRate::br256000, 256000},
}};
// clang-format on

template <typename E, std::size_t N>
std::optional<E> fromText(const std::array<std::pair<E, const char*>, N>& table, const QString& text) {
    // Trims first, so " even " from a hand-edited file matches "Even".
    const QString t = text.trimmed();
    for (const auto& [value, spelling] : table)
        if (t.compare(QLatin1String(spelling), Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

// The reverse of fromText; a value missing from the table gives an empty string.
template <typename E, std::size_t N>
QString toTextIn(const std::array<std::pair<E, const char*>, N>& table, E v) {
    for (const auto& [value, spelling] : table)
        if (value == v) return QString::fromLatin1(spelling);
    return {};
}

// clang-format off
constexpr std::array<std::pair<DataBits, const char*>, 4> kDataBits{{
    {DataBits::Five, "5"}, {DataBits::Six, "6"}, {DataBits::Seven, "7"}, {DataBits::Eight, "8"}}};
constexpr std::array<std::pair<StopBits, const char*>, 3> kStopBits{{
    {StopBits::One, "1"}, {StopBits::OnePointFive, "1.5"}, {StopBits::Two, "2"}}};
constexpr std::array<std::pair<Parity, const char*>, 5> kParity{{
    {Parity::None, "None"}, {Parity::Odd, "Odd"}, {Parity::Even, "Even"},
    {Parity::Mark, "Mark"}, {Parity::Space, "Space"}}};
constexpr std::array<std::pair<FlowControl, const char*>, 4> kFlow{{
    {FlowControl::Hardware, "Hardware"}, {FlowControl::Software, "Software"},
    {FlowControl::None, "None"}, {FlowControl::Custom, "Custom"}}};
// clang-format on

}  // namespace

int baudRateValue(BaudRate rate) {
    for (const auto& [r, v] : kBaudRates)
        if (r == rate) return v;
    return 0;
}

std::optional<BaudRate> baudRateFor(int bitsPerSecond) {
    // Custom's 0 is skipped, so 0 bits per second never selects Custom; 9600 gives br9600, while
    // 9601 gives nothing.
    for (const auto& [r, v] : kBaudRates)
        if (v != 0 && v == bitsPerSecond) return r;
    return std::nullopt;
}

int PortSettings::speed() const {
    // A custom rate returns customBaudRate as stored; a listed rate comes from the table, e.g.
    // br115200 gives 115200.
    return baudRate == BaudRate::Custom ? customBaudRate : baudRateValue(baudRate);
}

// Custom has no number of its own (baudRateValue gives 0), so it is written as the word.
QString toText(BaudRate v) { return v == BaudRate::Custom ? QStringLiteral("Custom") : QString::number(baudRateValue(v)); }
QString toText(DataBits v) { return toTextIn(kDataBits, v); }
QString toText(StopBits v) { return toTextIn(kStopBits, v); }
QString toText(Parity v) { return toTextIn(kParity, v); }
QString toText(FlowControl v) { return toTextIn(kFlow, v); }

std::optional<BaudRate> baudRateFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare("Custom", Qt::CaseInsensitive) == 0) return BaudRate::Custom;
    bool ok = false;
    const int n = t.toInt(&ok);
    // A number outside the list, such as 250000, is rejected rather than taken as a custom speed.
    return ok ? baudRateFor(n) : std::nullopt;
}
std::optional<DataBits> dataBitsFromText(const QString& text) { return fromText(kDataBits, text); }
std::optional<StopBits> stopBitsFromText(const QString& text) { return fromText(kStopBits, text); }
std::optional<Parity> parityFromText(const QString& text) { return fromText(kParity, text); }
std::optional<FlowControl> flowControlFromText(const QString& text) { return fromText(kFlow, text); }

void storeSettings(core::IniFile& ini, const QString& section, const PortSettings& s) {
    ini.setValue(section, "Port", s.port);
    ini.setValue(section, "BaudRate", toText(s.baudRate));
    // The custom speed is written only with a custom rate; for a listed rate, any CustomBaudRate
    // key already in the section is left as it was.
    if (s.baudRate == BaudRate::Custom) ini.setValue(section, "CustomBaudRate", QString::number(s.customBaudRate));
    ini.setValue(section, "StopBits", toText(s.stopBits));
    ini.setValue(section, "DataBits", toText(s.dataBits));
    ini.setValue(section, "Parity", toText(s.parity));
    ini.setValue(section, "FlowControl", toText(s.flowControl));
}

void loadSettings(const core::IniFile& ini, const QString& section, PortSettings& s) {
    auto read = [&](const char* key) -> std::optional<QString> {
        // Tells a missing key from an empty value, so only a key that is present gets parsed.
        if (!ini.contains(section, key)) return std::nullopt;
        return ini.value(section, key);
    };
    // A blank name is ignored, keeping the current port.
    if (auto v = read("Port"); v && !v->trimmed().isEmpty()) s.port = v->trimmed();
    if (auto v = read("BaudRate"))
        if (auto r = baudRateFromText(*v)) s.baudRate = *r;
    // Read whatever BaudRate says, so a stored custom speed survives while a listed rate is in
    // use; zero, negative or non-numeric text is ignored.
    if (auto v = read("CustomBaudRate")) {
        bool ok = false;
        const int n = v->trimmed().toInt(&ok);
        if (ok && n > 0) s.customBaudRate = n;
    }
    if (auto v = read("StopBits"))
        if (auto r = stopBitsFromText(*v)) s.stopBits = *r;
    if (auto v = read("DataBits"))
        if (auto r = dataBitsFromText(*v)) s.dataBits = *r;
    if (auto v = read("Parity"))
        if (auto r = parityFromText(*v)) s.parity = *r;
    if (auto v = read("FlowControl"))
        if (auto r = flowControlFromText(*v)) s.flowControl = *r;
}

}  // namespace serial
