#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/ecole/ecole_data_service.h"

class QDialog;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;

// The school calendar's configuration: timetable profiles, public holidays, and the school year's
// bounds with its vacations. Local devices write their tables (sent by the synchronisation engine);
// online-only ones go through the school endpoint's table actions and write nothing here.
class ConfigPresenceEcoleScreen : public QWidget {
  Q_OBJECT
 public:
  // A weekly grid in its stored order: day name (or any other key kept as found) and its object.
  using Grille = QList<QPair<QString, QJsonObject>>;

  explicit ConfigPresenceEcoleScreen(QWidget* parent = nullptr);

  QCoro::Task<> _recharger();
  // An empty iu saves a new row.
  QCoro::Task<> _upsert(QString table, QString iu, Row row, QString prefix);
  QCoro::Task<> _delete(QString table, QString iu);
  // "Oui" runs the deletion and reloads; a failure says so and reloads nothing.
  QCoro::Task<> demanderConfirmationSuppression(QString message, QString table, QString iu);
  QCoro::Task<> _majBornes(std::optional<Row> annee, std::optional<QDate> debut, std::optional<QDate> fin);
  QCoro::Task<> _formFerie();
  QCoro::Task<> _formVacance();
  QCoro::Task<> _formProfil(std::optional<Row> profil);
  static Grille _decodeGrille(const QString& texte);
  static QByteArray encoderGrille(const Grille& g);
  // "HOR"/"FER"/"VAC", the last 12 digits of the clock in microseconds, and a tail never given twice
  // on this device for those digits.
  static QString genIu(const QString& prefix);
  // Where a time picker opens for a stored value ("7h30" opens on 08:00, "9" on 09:00).
  static QTime heureDepart(const QString& valeur);

  void choisirOnglet(int i);
  void choisirAnnee(const QString& nom);
  bool chargement() const { return _chargement; }
  const Rows& horaires() const { return _horaires; }
  const Rows& feries() const { return _feries; }
  const Rows& vacances() const { return _vacances; }
  const Rows& annees() const { return _annees; }
  const Rows& classes() const { return _classes; }
  std::optional<QString> anneeChoisie() const { return _annee; }
  std::optional<Row> ligneAnnee() const;
  // Orange for a refused input, red for an error.
  void message(const QString& texte, bool erreur);

 Q_SIGNALS:
  void recharge();

 private:
  void _init();
  void afficher();
  QWidget* _tabHoraires();
  QWidget* _carteProfil(const Row& profil, QWidget* parent);
  QWidget* _tabFeries();
  QWidget* _tabAnnee();
  QWidget* _dateBox(const QString& libelle, const QString& valeur, const char* nom, QWidget* parent,
                    std::function<void(QString)> action);
  QString motAnnee() const;
  // The forms themselves; their coroutines only wait for them to close.
  QDialog* dialogueFerie();
  QDialog* dialogueVacance();
  QDialog* feuilleProfil(const std::optional<Row>& profil);

  EcoleDataService _ecole;
  QString _idm, _idSuc;
  bool _online = false;
  Rows _horaires, _feries, _classes, _annees, _vacances;
  std::optional<QString> _annee;
  bool _chargement = true;
  int _onglet = 0;
  int _demande = 0;  // only the latest reload is applied

  QTabBar* _onglets;
  QStackedWidget* _pile;
  QList<QScrollArea*> _vues;
};
