/*
 * Points Qt's offscreen platform at the screens file kept beside the tests, unless the environment
 * names another platform.
 */
#include "support/screens.h"

#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

void useOffscreenScreens() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ZELTA_SOURCE_DIR "/support/screens.json");
}

}  // namespace testsupport
