#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

#include "core/types.h"
#include "secteurs/salle_sport/pointage_salle.h"
#include "secteurs/salle_sport/salle_donnees.h"
#include "ui/declarations_widgets.h"

class DialogueQrSalle;
class FeuilleSalle;

// The gym's coaches in two tabs: the register (search, form, deletion, list report) and their
// attendance (the day's check-ins by badge, by hand or from the coach's telephone, badges, the web
// code and its poster, the attendance report over a period).
class CoachsSalleScreen : public QWidget {
  Q_OBJECT
 public:
  explicit CoachsSalleScreen(QWidget* parent = nullptr);
  static constexpr int kLargeurTableau = 820;
  static inline const QStringList kSpecialites{
      QStringLiteral("Musculation"),     QStringLiteral("Fitness"),       QStringLiteral("Cardio-training"),
      QStringLiteral("CrossFit"),        QStringLiteral("Yoga"),          QStringLiteral("Pilates"),
      QStringLiteral("Aérobic"),         QStringLiteral("Arts martiaux"), QStringLiteral("Boxe"),
      QStringLiteral("Coach personnel"), QStringLiteral("Nutrition"),     QStringLiteral("Autre")};

  bool chargement() const { return _loading; }
  const Rows& coachs() const { return _coachs; }
  const Rows& filtres() const { return _filtered; }
  const Rows& presences() const { return _presences; }
  QDate jour() const { return _jour; }
  QTabWidget* onglets() const { return _tab; }
  bool modeTableau() const { return width() >= kLargeurTableau; }
  static QString libelleSource(const QString& source);
  static QString pageCheckin();
  QString libelleSuccursale() const;

  // The attendance report's rows: one per coach, most check-ins first, ties in first-seen order.
  struct LigneAssiduite {
    QString iu, nom, derniere;
    int nombre = 0;
  };
  static QList<LigneAssiduite> classer(const Rows& presences);

  QCoro::Task<> _init();
  QCoro::Task<> _fetchCoachs();
  void _applyFilter();
  FeuilleSalle* _showCoachForm(const Row& edit = {});
  QCoro::Task<> _saveCoach(Row edit, FicheCoachSalle fiche);
  QCoro::Task<> _deleteCoach(Row coach);
  QCoro::Task<> _reportCoachs();
  QCoro::Task<> _loadPresences();
  void setJour(const QDate& jour);
  FeuilleSalle* _manualCheckin();
  QCoro::Task<> _addPresence(Row coach, QString source);
  QCoro::Task<> _scanCoach();
  QCoro::Task<> _checkinScanne(QString texte);
  QDialog* _showQr(const Row& coach);
  QCoro::Task<> _shareQrPdf(QString code, QString nom);
  DialogueQrSalle* _showCoachWebQr();
  QCoro::Task<> _shareCoachWebQrPdf(QString url);
  QCoro::Task<> _reportPresencesCoach();
  // The report for a chosen period, without its picker.
  QCoro::Task<> _rapportPeriode(QDate debut, QDate fin);

 Q_SIGNALS:
  void charge();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void dessinerCoachs();
  void dessinerPresences();
  void placerFlottant();
  QWidget* carteCoach(const Row& c);

  ContexteSalle _c;
  bool _loading = false;
  quint64 _demande = 0, _demandePresences = 0;
  Rows _coachs, _filtered, _presences;
  QDate _jour;
  QTabWidget* _tab = nullptr;
  QLineEdit* _recherche = nullptr;
  QProgressBar* _progression = nullptr;
  QStackedWidget* _pileCoachs = nullptr;
  QLabel* _videCoachs = nullptr;
  QTableWidget* _tableCoachs = nullptr;
  QVBoxLayout* _cartesCoachs = nullptr;
  ListePresencesSalle _liste;
  QPushButton* _flottant = nullptr;
};
