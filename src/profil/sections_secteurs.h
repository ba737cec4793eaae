#pragma once

#include <QString>
#include <functional>

class QWidget;
struct ReglagesProfil;

// The profile screen's sections whose rows a sector brings: registered at start-up from the
// sector's own folder under the section's title. Which sections show stays the screen's rule.
namespace sectionsSecteurs {
using Fabrique = std::function<QWidget*(ReglagesProfil& reglages, const QString& role, QWidget* parent)>;
// Registering a title again replaces its rows.
void enregistrer(const QString& titre, Fabrique fabrique);
void retirer(const QString& titre);
// The section's rows, or null when no sector registered that title.
QWidget* creer(const QString& titre, ReglagesProfil& reglages, const QString& role, QWidget* parent);
}  // namespace sectionsSecteurs
