#pragma once

#include <functional>

class QCheckBox;
class QString;
class QVBoxLayout;
class QWidget;
struct ReglagesProfil;

// The device switches of the profile: each writes its key as "oui" or "non" the moment it changes,
// and moves only once that write went through (a failed write leaves it as it was).
namespace interrupteurAppareil {

// Writes "oui" or "non"; false when the store refused the write.
bool ecrire(const QString& cle, bool on);

// The row "titre ... switch" named "interrupteur_<cle>", showing the loaded value. `apres` runs once
// the new value is written and shown.
QCheckBox* ligne(QWidget* parent, QVBoxLayout* l, ReglagesProfil& r, const QString& cle, const QString& titre,
                 std::function<void(bool)> apres = {});

// The column of a section's rows, without margins.
QVBoxLayout* colonne(QWidget* section);

}  // namespace interrupteurAppareil
