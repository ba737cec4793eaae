#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

#include "core/types.h"
#include "secteurs/ecole/presence_config.h"
#include "secteurs/ecole/presence_ecole_service.h"

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class SectionOptionClasseSelector;

// Where a school takes the day's attendance of one class: arrivals and departures by hand or by card
// scan, the whole class present at once, an administrator's deletion, and how far the school year
// has gone. Every write goes through the attendance service; the guardian is notified after each one.
class PresenceEcoleScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PresenceEcoleScreen(QWidget* parent = nullptr);

  const Rows& roster() const { return _roster; }
  bool chargement() const { return _chargement; }
  const PresenceConfig& config() const { return _config; }
  QDate dateTravail() const { return _date; }
  QString sens() const { return _sens; }
  PresenceEcoleService& service() { return _svc; }

  // What the screen does, as the buttons run it.
  QCoro::Task<> _chargerConfig();
  QCoro::Task<> _loadRoster();
  QCoro::Task<> _pointerArrivee(Row row);
  QCoro::Task<> _pointerSortie(Row row);
  QCoro::Task<> _pointerLigne(Row row, QString sens, QString heure, QString motifSortie = {},
                              bool prematuree = false);
  QCoro::Task<> _toutPresent();
  QCoro::Task<> _deletePresenceEcole(Row row);
  QCoro::Task<> _pickDate();
  QCoro::Task<> _scan();
  void _notifierTuteur(QString fait, QString heure, QString matricule);
  bool _isAdmin() const;
  void choisirClasse(const QString& section, const QString& option, const QString& classe);
  void setDateTravail(QDate d);

 Q_SIGNALS:
  void rosterAffiche();
  void notificationTraitee();

 private:
  void _init();
  void construireFiltres();
  void nouveauSelecteur();
  void afficher();
  void afficherRoster();
  void afficherCarteAnnee();
  QWidget* _rosterCard(const Row& row);
  void montrerFiltres(bool oui);
  void choisirSens(const QString& sens);
  void message(const QString& texte, const QColor& couleur);
  QCoro::Task<> notifier(QString fait, QString heure, QString matricule);
  void _showScanResult(const QString& nom, const QString& classe, const QString& fait, const QString& heure);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  PresenceEcoleService _svc;
  QString _section, _option, _classe;  // null: none chosen
  QDate _date;
  Rows _roster;
  QString _sens = QStringLiteral("arrivee");
  bool _sms = true;
  bool _panneau = true;
  bool _chargement = false;
  PresenceConfig _config;
  int _demandeRoster = 0;

  QToolButton* _boutonFiltres;
  QWidget* _panneauFiltres;
  QVBoxLayout* _placeSelecteur;
  SectionOptionClasseSelector* _selecteur = nullptr;
  QPushButton* _champDate;
  QPushButton* _puceArrivee;
  QPushButton* _puceSortie;
  QCheckBox* _interSms;
  QPushButton* _ligneMasquee;
  QProgressBar* _barre;
  QFrame* _carteAnnee;
  QWidget* _ligneCompte;
  QLabel* _texteCompte;
  QPushButton* _boutonToutPresent;
  QLabel* _vide;
  QScrollArea* _defile;
  QVBoxLayout* _liste;
  QPushButton* _scanner;
};
