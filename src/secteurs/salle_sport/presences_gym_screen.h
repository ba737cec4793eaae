#pragma once

#include <qcoro/qcorotask.h>
#include <QDate>
#include <QWidget>

#include "core/types.h"
#include "secteurs/salle_sport/pointage_salle.h"
#include "secteurs/salle_sport/salle_donnees.h"

class DialogueQrSalle;
class FeuilleSalle;
class QProgressBar;
class QPushButton;

// The members' check-ins of one day in the branch, and the ways of recording one the firm's model
// prescribes: the member's card scanned at the desk (A), the gym's code scanned by the member (B),
// the same code changing every second (C), and by hand in every model.
class PresencesGymScreen : public QWidget {
  Q_OBJECT
 public:
  explicit PresencesGymScreen(QWidget* parent = nullptr);
  static constexpr int kLargeurTableau = 820;

  QString modele() const { return _modele; }
  QDate jour() const { return _jour; }
  bool chargement() const { return _loading; }
  const Rows& presences() const { return _presences; }
  const Rows& abonnes() const { return _abonnes; }
  bool modeTableau() const { return width() >= kLargeurTableau; }
  // The web check-in page on the firm's account server.
  static QString pageCheckin();
  static QString libelleSource(const QString& source);

  QCoro::Task<> _init();
  QCoro::Task<> _loadPresences();
  QCoro::Task<> _loadAbonnes();
  QCoro::Task<> _scanMember();
  // A scanned text: the first member whose qr_token or iu is exactly that text.
  QCoro::Task<> _checkinScanne(QString texte);
  FeuilleSalle* _manualCheckin();
  QCoro::Task<> _addPresence(Row abonne, QString source);
  DialogueQrSalle* _showSalleQr();
  QCoro::Task<> _shareSalleQrPdf(QString url);
  void setJour(const QDate& jour);

 Q_SIGNALS:
  void charge();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  void dessiner();

  ContexteSalle _c;
  QString _modele;
  QDate _jour;
  bool _loading = false;
  quint64 _demande = 0;
  Rows _presences;
  Rows _abonnes;
  ListePresencesSalle _liste;
  QProgressBar* _progression = nullptr;
  QPushButton* _flottant = nullptr;
};
