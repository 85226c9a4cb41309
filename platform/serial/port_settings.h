#pragma once

#include <QString>
#include <optional>

namespace core {
class IniFile;
}

namespace serial {

// The speeds a port offers; Custom takes its speed from customBaudRate.
enum class BaudRate {
    Custom, br110, br300, br600, br1200, br2400, br4800, br9600, br14400,
    br19200, br38400, br56000, br57600, br115200, br128000, br256000
};
enum class DataBits { Five = 5, Six = 6, Seven = 7, Eight = 8 };
enum class StopBits { One, OnePointFive, Two };
enum class Parity { None, Odd, Even, Mark, Space };
enum class FlowControl { Hardware, Software, None, Custom };

// The basic settings of a port: what the settings file holds and the set-up
// dialog edits. A value, so it can be stored and compared without a device.
struct PortSettings {
    QString port = "COM1";
    BaudRate baudRate = BaudRate::br9600;
    int customBaudRate = 9600;
    DataBits dataBits = DataBits::Eight;
    StopBits stopBits = StopBits::One;
    Parity parity = Parity::None;
    FlowControl flowControl = FlowControl::None;

    // Bits per second the line runs at.
    int speed() const;

    friend bool operator==(const PortSettings&, const PortSettings&) = default;
};

// The baud-rate entry for a number of bits per second, if it is one of the list.
std::optional<BaudRate> baudRateFor(int bitsPerSecond);
int baudRateValue(BaudRate rate);  // 0 for Custom

// The spellings of the settings file ("9600", "1.5", "Even", "Hardware" ...).
QString toText(BaudRate v);
QString toText(DataBits v);
QString toText(StopBits v);
QString toText(Parity v);
QString toText(FlowControl v);
std::optional<BaudRate> baudRateFromText(const QString& text);
std::optional<DataBits> dataBitsFromText(const QString& text);
std::optional<StopBits> stopBitsFromText(const QString& text);
std::optional<Parity> parityFromText(const QString& text);
std::optional<FlowControl> flowControlFromText(const QString& text);

// One section per port, keys "Port", "BaudRate", "CustomBaudRate" (only for a
// custom speed), "StopBits", "DataBits", "Parity", "FlowControl".
void storeSettings(core::IniFile& ini, const QString& section, const PortSettings& s);
// A missing section, key or unknown value keeps the setting as it is.
void loadSettings(const core::IniFile& ini, const QString& section, PortSettings& s);

}  // namespace serial
