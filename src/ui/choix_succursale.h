#pragma once

#include <qcoro/qcorotask.h>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class DatabaseService;
class QDialog;
class QLabel;
class QListWidget;
class QVBoxLayout;
class QWidget;

// A chosen branch; an empty id stands for every branch of the firm.
struct SuccursaleChoisie {
  QString id;
  QString nom;
};

// One line of the branches sheet.
struct LigneSuccursale {
  QString id;
  QString nom;
  QString detail;   // second line ("ID: 3", or the branch's sector); none when empty
  QString secteur;  // handed back with the choice
};

namespace succursales {
inline constexpr auto kToutes = "Toutes les succursales";

// The sheet rising from the bottom of the screen's window, titled "Choisir une succursale": the line
// for every branch first, then one line per branch. The line whose id is `courant`, when given,
// carries the tick. Completes with the chosen line, or nothing when the sheet is dismissed or the
// screen is gone.
QCoro::Task<std::optional<LigneSuccursale>> feuille(QPointer<QWidget> ecran, QList<LigneSuccursale> lignes,
                                                    std::optional<QString> courant);

// The frame of a branch sheet: handle, the title "Choisir une succursale" and an empty list named
// `nomListe`, in a modal dialog named `nom` over `fenetre`.
struct CadreFeuille {
  QDialog* dialogue;
  QVBoxLayout* colonne;
  QLabel* titre;
  QListWidget* liste;
};
CadreFeuille cadreFeuille(QWidget* fenetre, const QString& nom, const QString& nomListe);

// The firm's branches: the local table ordered by name regardless of case, or, online only, the
// server's list. Any failure gives an empty list.
QCoro::Task<QList<LigneSuccursale>> charger(DatabaseService* db, QString idm, bool enLigneSeulement);
}  // namespace succursales

// Loads the firm's branches, then offers them in the sheet while the screen is still shown.
QCoro::Task<std::optional<SuccursaleChoisie>> montrerChoixSuccursale(QPointer<QWidget> ecran,
                                                                     DatabaseService* db, QString idm,
                                                                     bool enLigneSeulement);
