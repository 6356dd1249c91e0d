// The pictures of the application: site statuses, result kinds and commands,
// drawn as SVG for this project and kept in the resources.
#pragma once

#include <QIcon>
#include <QString>

namespace skiffmark {

// A command's icon by name ("execute", "add-site", ...).
QIcon CommandIcon(const QString &name);
// The icon of a site status code (0 to 15).
QIcon StatusIcon(int status);
// The icon of a found link's kind code (-1 to 78); secured kinds carry a lock.
QIcon KindIcon(int kind);
QIcon ApplicationIcon();
// Makes the resources of the window library reachable (a static library's
// resources are only linked in when asked for); safe to call more than once.
void InitialiseResources();

}  // namespace skiffmark
