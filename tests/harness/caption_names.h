#pragma once

// What a screen reader is told of a field's caption: the field's own name, and
// the labels of its window that say they name it. Qt's interface of a list
// answers its name with the item it shows; the accessibility bus gives the
// name the list was given, so that is what is read of a list.

#include "support/qt_print.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>

namespace testsupport {

inline void ExpectNamedByCaption(const QWidget* window, QWidget* field, const QString& caption) {
    ASSERT_NE(field, nullptr) << caption.toStdString();
    SCOPED_TRACE(field->objectName().toStdString());
    EXPECT_EQ(field->accessibleName(), caption);
    if (!qobject_cast<QComboBox*>(field)) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), caption);
    }
    QStringList labels;
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == field) labels << l->text();
    EXPECT_EQ(labels, QStringList{caption});
}

}  // namespace testsupport
