#pragma once

//! un reçu prêt envoyé à l'imprimante des reçus, occupé pendant et erreur montrée
//! (`impressionRecu::imprimer`), et le dialogue « Format d'impression » (`dialogueFormat`).

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// A finished receipt handed to the receipt printer.
struct RecuAImprimer {
  std::function<QByteArray()> document{};  // built under the print's guard: its failure is reported
  QString nom{};
  bool rouleau = false;      // on the 58 mm roll, else A4
  bool dejaEnCours = false;  // a print under way takes no other
};

// One choice of the print-format dialog.
struct ChoixFormatRecu {
  const char* valeur;
  const char* libelle;
  const char* aide = nullptr;  // a grey line under the choice
};

// The print-format dialog of a receipt screen.
struct DialogueFormatRecu {
  QString format{};  // the choice checked when it opens
  QList<ChoixFormatRecu> choix{};
  bool choixImmediat = true;  // a choice is kept at once, even if the dialog is then cancelled
  bool entreeImprime = false;
};

namespace impressionRecu {
// Prints `recu` through the receipt printer, unless one is already under way. `occupe(true)` when the print
// starts, `occupe(false)` when it ends and `ecran` still lives. A failure is logged as "Erreur impression: …"
// and, while `ecran` lives, handed to `echec` (by default that line in the screen's message bar).
QCoro::Task<> imprimer(QPointer<QWidget> ecran, RecuAImprimer recu, std::function<void(bool)> occupe,
                       std::function<void(QWidget* ecran, const QString& erreur)> echec = {});

// The thermal roll and A4 choices, the roll's label naming its width.
QList<ChoixFormatRecu> choixRouleauA4(const char* libelleRouleau);

// Opens the dialog over `ecran`: the choices, Annuler and Imprimer. `choisi` gets each choice kept;
// Imprimer closes it and calls `imprimer`.
QDialog* dialogueFormat(QWidget* ecran, const DialogueFormatRecu& d,
                        std::function<void(const QString&)> choisi, std::function<void()> imprimer);
}  // namespace impressionRecu
