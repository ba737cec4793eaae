#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "ui/declarations_widgets.h"

// Pieces shared by the two credit screens.
namespace elementsCredit {
// The brand title bar: back arrow, title, then what the caller adds to `droite`, then the logo.
QFrame* barre(QWidget* ecran, const QString& titre, QHBoxLayout** droite);

// The red band of a failed load with its "Réessayer" button, hidden until a load fails.
struct BandeauErreur {
  QFrame* cadre;
  QLabel* texte;
  QPushButton* reessayer;
};
BandeauErreur bandeauErreur(QWidget* ecran);
// The waiting ring, the scrolled content (its layout in `conteneur`) and an empty page shown
// after a failure, in that order.
QStackedWidget* pileChargement(QWidget* ecran, QVBoxLayout** conteneur, int margeBas);

// "Quovane/<prefixe>_yyMMdd_HHmmss.pdf" in the documents folder; empty when it cannot.
QString sauvegarder(const QByteArray& pdf, const QString& prefixe);
void ouvrirLecteur(QWidget* ecran, const QString& chemin);
// Shares a document's working copy (empty: not written); a failure is said on `ecran`.
void partager(QWidget* ecran, const QString& chemin, const QString& sujet);

// The "Que voulez-vous faire ?" dialog; each button closes it first. Gives the index of the
// button chosen (by label, in the order given), -1 when closed otherwise or the screen went.
// The four actions on a document, in the order of `premier` first ("Imprimer" or "Afficher").
QStringList actionsDocument(bool imprimerDabord);
QCoro::Task<int> choisir(QPointer<QWidget> ecran, QString nom, QString titre, QStringList boutons);
}  // namespace elementsCredit
