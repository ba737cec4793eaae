#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QStringList>
#include <QWidget>
#include <functional>

#include "core/types.h"
#include "secteurs/ecole/ecole_data_service.h"
#include "secteurs/ecole/presence_config.h"
#include "secteurs/ecole/presence_ecole_service.h"
#include "secteurs/ecole/rapport_presence_ecole.h"

class QComboBox;
class QLabel;
class QPushButton;
class SectionOptionClasseSelector;

// The attendance reports of one class: the day report and the period analysis, written as A4 PDFs
// and offered in the "Rapport généré" dialog. Reads only; nothing is written but the files.
class RapportPresenceEcoleScreen : public QWidget {
  Q_OBJECT
 public:
  explicit RapportPresenceEcoleScreen(QWidget* parent = nullptr);

  QCoro::Task<> _init();
  QCoro::Task<> _genererParJour();
  QCoro::Task<> _genererAnalyse();
  void choisirClasse(const QString& code);
  void setMode(int mode);
  void setDates(QDate jour, QDate debut, QDate fin);
  void setAnnee(const QString& annee);

  int mode() const { return _mode; }
  bool occupe() const { return _busy; }
  bool initialise() const { return _initialise; }
  const PresenceConfig& config() const { return _config; }
  const QStringList& annees() const { return _nomsAnnees; }
  const rapportPresence::Contexte& contexte() const { return _ctx; }
  // The working copy of the last document, and its page count (tests).
  QString dernierPdf() const { return _dernierPdf; }
  int dernieresPages() const { return _pages; }
  PresenceEcoleService& service() { return _svc; }

 Q_SIGNALS:
  void rapportTermine();

 private:
  QCoro::Task<> _pickDate(int lequel);
  QCoro::Task<> _loadClasses();
  QCoro::Task<Rows> lignesJour(QString classe, QDate jour);
  QCoro::Task<Rows> lignesAnalyse(QString classe, QDate de, QDate a);
  // A report's rows read (or `erreur`): none is said, else `pdf` builds the document offered under
  // `prefixe`; the screen is free again after.
  void produire(const Rows& lignes, const QString& erreur, const std::function<QByteArray()>& pdf,
                const QString& prefixe);
  void _showPdfOptions(const QByteArray& pdf, const QString& prefixe);
  void afficher();
  void occuper(bool oui);
  void message(const QString& texte, bool erreur);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  rapportPresence::Contexte _ctx;
  QString _idm, _idSuc;
  bool _online = false;
  int _mode = 0;
  QDate _jour, _debut, _fin;
  QString _classe, _nomClasse;
  Rows _classes;
  QStringList _nomsAnnees;
  PresenceConfig _config;
  bool _busy = false;
  bool _initialise = false;
  EcoleDataService _ecole;
  PresenceEcoleService _svc;
  QString _dernierPdf;
  int _pages = 0;

  QPushButton* _modeJour;
  QPushButton* _modeAnalyse;
  SectionOptionClasseSelector* _selecteur;
  QWidget* _ligneAnnee;
  QLabel* _libelleAnnee;
  QComboBox* _comboAnnee;
  QWidget* _ligneJour;
  QWidget* _lignePeriode;
  QPushButton* _champJour;
  QPushButton* _champDebut;
  QPushButton* _champFin;
  QPushButton* _generer;
  QWidget* _voile;
};
