/*
 * Ends a reading by showing the waiting text in status panel 0.
 */
#include "library/LogLoader.h"

namespace mirview {

LogLoader::LogLoader(MainParts& parts) : parts_(parts) {}
LogLoader::~LogLoader() = default;

void LogLoader::ReadLog(LoadMode) { parts_.setStatus0(QStringLiteral("待機中")); }

}  // namespace mirview
