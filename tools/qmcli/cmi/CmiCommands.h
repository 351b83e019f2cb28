// The parts of the messaging families, a file each; CmiCommands.cpp puts them together: qmcli msg
// over MsgIClient, and the payload codecs qmcli flex and qmcli spl, which need no server.
#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class CCliContext;

// msg send.
void AddMsgSendCommand(CLI::App& Msg, CCliContext& Ctx);
// msg listen.
void AddMsgListenCommand(CLI::App& Msg, CCliContext& Ctx);
// msg wru, alias, device-alias.
void AddMsgLookupCommands(CLI::App& Msg, CCliContext& Ctx);
// msg cookie new|set, appid, bind full|partial|decode, service-level, subscribe.
void AddMsgSettingCommands(CLI::App& Msg, CCliContext& Ctx);
// flex decode; spl encrypt|decrypt.
void AddFlexCommands(CLI::App& Program, CCliContext& Ctx);
void AddSplCommands(CLI::App& Program, CCliContext& Ctx);

// An option (or positional, for a name without dashes) of a whole number from Min to Max
// (0x… for hexadecimal), set into Set.
CLI::Option* AddMsgNumber(CLI::App& Command, const std::string& Flags, uint32_t Min, uint32_t Max,
                          std::function<void(uint32_t)> Set, const std::string& Help);
// --cookie COOKIE: a session cookie (from msg cookie new) that the command presents first.
CLI::Option* AddMsgCookieOption(CLI::App& Command,
                                std::shared_ptr<std::optional<uint32_t>> CookieP);
// "0x1A2B3C4D".
std::string MsgCookieText(uint32_t Cookie);
