#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QFlags>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>

class QWidget;

// The dialog "Rapport généré" offered once a report PDF is written: share it, show it (the viewer
// prints), save a copy in the documents' "Quovane" folder, or close.
namespace rapportGenere {
enum Action { Partager = 0x1, Afficher = 0x2, Sauvegarder = 0x4, Fermer = 0x8 };
Q_DECLARE_FLAGS(Actions, Action)

// Writes the working copy "<prefixe>_<ms since the epoch>.pdf" in the temporary folder; empty
// when it cannot be written.
QString ecrireCopieTravail(const QByteArray& pdf, const QString& prefixe);
// Copies the working copy to "Quovane/<prefixe>_yyMMdd_HHmmss.pdf"; empty when it cannot.
QString sauvegarder(const QString& copieTravail, const QString& prefixe);

// Opens the dialog over the screen and runs the chosen action (each button closes it first).
// Completes when the dialog is closed and its action done.
QCoro::Task<> proposer(QPointer<QWidget> ecran, QString copieTravail, QString prefixe,
                       Actions actions = Actions(Partager) | Afficher | Sauvegarder);

// A dialog that differs from the default one: its wording, its buttons in their order, the text
// shared with the file, and the name of a saved copy that a later save replaces.
struct Options {
  QString titre = QStringLiteral("Rapport généré");
  QString texte = QStringLiteral("Choisissez une action");
  QList<Action> boutons{Partager, Afficher, Sauvegarder, Fermer};
  QString libelleFermer = QStringLiteral("Fermer");
  QString textePartage;
  // Saves as "Quovane/<nomCopie>.pdf"; it returns the copy's path or throws, and the copy opens.
  std::function<QString(const QString& copieTravail)> sauvegarde;
  // When set, "Afficher" opens the copy this makes (a dated copy in the documents); a failure shows
  // `echecAffichage` followed by the failure's text, in red.
  std::function<QString(const QString& copieTravail)> copieAffichee;
  QString echecAffichage = QStringLiteral("Impossible d'ouvrir le rapport : ");
};
QCoro::Task<> proposer(QPointer<QWidget> ecran, QString copieTravail, Options options);
}  // namespace rapportGenere

Q_DECLARE_OPERATORS_FOR_FLAGS(rapportGenere::Actions)
