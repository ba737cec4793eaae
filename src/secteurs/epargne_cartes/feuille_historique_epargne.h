#pragma once

#include <qcoro/qcorotask.h>
#include <QColor>
#include <QDate>
#include <QDialog>
#include <QPointer>
#include <functional>

#include "core/types.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace historiqueEpargne {
// First day of a chip's period: "today", "week" (its Monday), "year", else the month.
QDate debutPeriode(const QString& code, const QDate& aujourdhui);
// Rows whose member, card number or code contains the trimmed text, in any letter case.
Rows filtrer(const Rows& lignes, const QString& recherche);
QColor couleur(const QString& operation);
}  // namespace historiqueEpargne

// The operations of a period, every card of the branch: period chips, two dates, a search, and
// the deletion of one operation. Nothing of it outlives the sheet.
class FeuilleHistoriqueEpargne : public QDialog {
  Q_OBJECT
 public:
  // The screen's check of a right (`cle`) before `action`, which says the refusal itself.
  using Autorise = std::function<bool(const QString& cle, const QString& action)>;
  FeuilleHistoriqueEpargne(QWidget* ecran, Autorise autorise);

  const QString& periode() const { return _periode; }
  QDate du() const { return _du; }
  QDate au() const { return _au; }
  const Rows& rows() const { return _rows; }
  bool loading() const { return _loading; }

  void applyPeriode(const QString& code);
  QCoro::Task<> pickDate(bool isStart);
  // A date confirmed by hand: no chip stays selected.
  void choisirDate(bool isStart, const QDate& date);
  QCoro::Task<> load();
  QCoro::Task<> supprimer(Row operation);

 Q_SIGNALS:
  void chargementTermine();
  // For the screen's message line.
  void erreur(const QString& texte);
  void succes(const QString& texte);

 private:
  void _afficher();
  void _majPeriode();
  QWidget* _ligne(const Row& operation);

  Autorise _autorise;
  QString _periode = QStringLiteral("month");
  QDate _du, _au;
  QString _query;
  Rows _rows;
  bool _loading = true;
  int _demande = 0;

  QList<QPushButton*> _chips;
  QPushButton *_boiteDu, *_boiteAu;
  QLineEdit* _recherche;
  QProgressBar* _progression;
  QVBoxLayout* _liste;
  QLabel* _vide;
};
