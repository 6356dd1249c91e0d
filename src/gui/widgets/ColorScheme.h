// The three colour schemes: each is a style sheet for the widgets it names
// and a palette for every other one (so that no page of a dialog keeps the
// light colours of the desktop under the dark scheme), plus a few colours the
// windows paint themselves. Their texts reach WCAG AA contrast; the window
// tests check it.
#pragma once

#include <QColor>
#include <QString>

#include <map>
#include <string>

namespace skiffmark {

inline constexpr int kSchemeCount = 3;

// "blue", "silver", "black"; a value outside 0...2 is the first.
QString SchemeFileName(int scheme);
// The colours of palettes.txt for scheme, by name ("window", "header-text"...).
std::map<std::string, QColor> SchemeColours(int scheme);
// Makes scheme the application's: its style sheet and palette.
void ApplyColorScheme(int scheme);
// The scheme applied last.
int CurrentColorScheme();
// A colour of the current scheme; black when the name is unknown.
QColor SchemeColour(const std::string &name);

}  // namespace skiffmark
