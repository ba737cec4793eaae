#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QFlags>
#include <QPointer>
#include <QString>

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
}  // namespace rapportGenere

Q_DECLARE_OPERATORS_FOR_FLAGS(rapportGenere::Actions)
