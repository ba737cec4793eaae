#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/salle_sport/salle_donnees.h"
#include "ui/declarations_widgets.h"

// The gym's read-only tables: no row header, no editing, no selection, no frame.
QTableWidget* tableSalle(QWidget* parent, const char* nom, const QStringList& entetes);

// One day's check-ins as the members' and the coaches' attendance show them: the day's button and
// the count, then a notice when there are none, a table on a wide screen, else a column of cards.
class ListePresencesSalle {
 public:
  struct Noms {
    const char* jour;
    const char* compte;
    const char* vide;
    const char* tableau;
    const char* cartes;
  };
  // One check-in: who, at what time, on which weekday, recorded how; `nomCarte` names its card.
  struct Ligne {
    QString nom, heure, jour, source, nomCarte;
  };

  // The day's button, a stretch and the count, in a row the caller ends. A click asks the day over
  // `ecran` (the work named `tache`) and hands it to `choisi`.
  QHBoxLayout* barreJour(QWidget* ecran, QWidget* parent, const Noms& noms, const QString& aideJour,
                         const QString& tache, std::function<void(QDate)> choisi);
  // The notice, the table and the scrolled cards; the table's first columns are `largeurs` wide.
  QStackedWidget* pile(QWidget* parent, const Noms& noms, const QString& vide, const QStringList& entetes,
                       const QList<int>& largeurs, QMargins margesCartes, int espacementCartes = -1);
  void dessiner(const QDate& jour, const QList<Ligne>& lignes, bool modeTableau);
  // The table or the cards for the screen's width now.
  void basculer(bool modeTableau);
  QLabel* vide() const { return _vide; }

 private:
  QDate _jourAffiche;
  QPushButton* _jour = nullptr;
  QLabel* _compte = nullptr;
  QStackedWidget* _pile = nullptr;
  QLabel* _vide = nullptr;
  QTableWidget* _tableau = nullptr;
  QWidget* _porteur = nullptr;
  QVBoxLayout* _cartes = nullptr;
  qsizetype _nombre = 0;
};

// The first of `personnes` whose qr_token or iu is exactly the scanned text, else `inconnu` told over
// `ecran`.
std::optional<Row> personneScanneeSalle(QWidget* ecran, const Rows& personnes, const QString& texte,
                                        const QString& inconnu);
// Waits on a check-in under way and tells how it went over `ecran`; gives whether a new one was
// recorded.
QCoro::Task<bool> pointerSalle(QWidget* ecran, QString nom, QCoro::Task<SalleDonnees::Pointage> pointage);
// A generated document offered to share, show or save, its copy named after `prefixe`.
QCoro::Task<> proposerDocumentSalle(QWidget* ecran, QByteArray pdf, QString prefixe);
