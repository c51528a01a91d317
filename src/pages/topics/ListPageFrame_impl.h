/*
 * Searches at any depth below the page, first for a plain QWidget, so that a wrong class is told
 * apart from a missing name.
 */
#pragma once

#include "platform/Errors.h"

#include <QWidget>

template <typename Control>
Control* FindControl(const QWidget& page, const QString& name)
{
    QWidget* found = page.findChild<QWidget*>(name);
    if (!found)
        throw KeyNotFoundError(QStringLiteral("No control named ") + name);
    auto* control = qobject_cast<Control*>(found);
    if (!control)
        throw UnsupportedFormatError(name + QStringLiteral(" is a ") + QString::fromLatin1(found->metaObject()->className()));
    return control;
}
