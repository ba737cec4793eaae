#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <initializer_list>

#include "ui/declarations_widgets.h"

class BoutonOccupe;

// The hospital's dialogs: a bold title, a scrolling body, the buttons at the foot.
namespace dialogueHopital {
struct Mesures {
  int largeur = 520;
  // The height is nine tenths of the window, held between these two.
  int hauteurMin = 0;
  int hauteurMax = 720;
  bool titreCentre = true;
};

QDialog* cadre(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** corps,
               QHBoxLayout** pied, const Mesures& m);
// The scrolling body at the end of `colonne`, its column handed back; `role` styles its carrier.
QVBoxLayout* corpsDefilant(QWidget* d, QVBoxLayout* colonne, const char* role = nullptr);
// A labelled line of the body, its label on one line; a read-only one shows it opens a picker.
QLineEdit* champ(QWidget* parent, QVBoxLayout* corps, const QString& libelle, const QString& nom,
                 const QString& texte = {}, bool lectureSeule = false);
// The same, its label breaking its lines to the body's width.
QLineEdit* champLibelleLong(QWidget* parent, QVBoxLayout* corps, const QString& libelle, const QString& nom,
                            const QString& texte = {}, bool lectureSeule = false);
QPushButton* bouton(QWidget* d, QHBoxLayout* pied, const QString& libelle, const QString& nom,
                    const char* role);
// "Annuler", which closes the dialog, then its main button, the one Enter presses.
QPushButton* annulerEt(QDialog* d, QHBoxLayout* pied, const QString& libelle, const QString& nom);
// The same, its main button showing that its request runs.
BoutonOccupe* annulerEtOccupe(QDialog* d, QHBoxLayout* pied, const QString& libelle, const QString& nom);
// A date from 2000 to 2100 written into `champ`, today's first.
QCoro::Task<> choisirDate(QPointer<QWidget> sur, QPointer<QLineEdit> champ, QString titre);
// One answer of a choice sheet: its text (written into the field), its sign, its button's name.
struct Choix {
  const char* texte;
  const char* signe;
  const char* nom;
};
// A sheet named `nom` under `titre` whose buttons write their answer into `champ` and close it.
void feuilleChoix(QWidget* ecran, const QString& nom, const QString& titre, QLineEdit* champ,
                  std::initializer_list<Choix> choix);
// The dialog waits, buttons off, while `ecriture` writes its row: closed once written, enabled again
// with the failure told (after `prefixe`) over `ecran` when not. Gives whether it was written.
QCoro::Task<bool> ecrireEnAttente(QPointer<QDialog> d, QPointer<QWidget> ecran, QCoro::Task<> ecriture,
                                  QString prefixe);
// `question` asked over `ecran`; once agreed, `supprimer` runs, its refusal told as `refus`, and
// `apres` follows a deletion while the screen is there.
QCoro::Task<> supprimerApresAccord(QWidget* ecran, QString question,
                                   std::function<QCoro::Task<bool>()> supprimer, QString refus,
                                   std::function<void()> apres);
// Shown until it closes itself; `contexte` names it in the log if the wait fails.
void ouvrir(QDialog* d, const QString& contexte);
// A refusal shown as a warning; anything else logged and shown with "erreur : " first.
void signalerEchec(QWidget* sur, const std::exception& e);
}  // namespace dialogueHopital
