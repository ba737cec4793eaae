#pragma once

#include <QString>

class QFrame;
class QWidget;

// A part of a screen the theme paints by its `role` ("barre", "bandeau", "carte"...), named `nom` when one is
// given: a frame (`cadre`) or a plain widget (`fond`).
namespace surface {
QFrame* cadre(QWidget* parent, const char* role, const QString& nom = {});
QWidget* fond(QWidget* parent, const char* role, const QString& nom = {});
// The same widget asking the style sheet to paint its background (a plain widget's is not painted otherwise).
QWidget* fondPeint(QWidget* parent, const char* role, const QString& nom = {});
}  // namespace surface
