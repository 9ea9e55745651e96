// Plain logging to standard error. The game shows its outcomes on panels; the log is for
// developers and is kept quiet in normal play.
#pragma once

#include <string>

namespace kal::log {

void Info(const std::string& text);
void Warn(const std::string& text);
void Error(const std::string& text);
// Tests silence the log to keep their output readable; errors are still counted.
void SetQuiet(bool quiet);
int ErrorCount();

}  // namespace kal::log
