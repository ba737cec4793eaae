#pragma once

#include <qcoro/qcorotask.h>
#include <QDateTime>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QStackedWidget;
class QTimer;
class QVBoxLayout;
class Anneau;

// How recently a branch was active.
enum class CouleurStatut { Vert, Orange, Rouge, Gris };

// Last activity as the server sends it: absent, "null", junk, or a local ISO date and time where a
// space may stand for the "T". `maintenant` is local time.
CouleurStatut computeColor(const std::optional<QString>& lastSys, const QDateTime& maintenant);
QString computeLabel(const std::optional<QString>& lastSys, const QDateTime& maintenant);

// One line of the status board.
struct SucStatus {
  QString nom;
  QString secteur;
  std::optional<QString> lastSys;
  QString label;
  CouleurStatut color = CouleurStatut::Gris;
};

// What one answer of the status service gives: the lines, or the message the board shows.
struct ResultatStatuts {
  QList<SucStatus> lignes;
  std::optional<QString> message;
};
// statutHttp 0 with `echec` the client's failure text: no answer came.
ResultatStatuts lireStatuts(int statutHttp, const QByteArray& corps, const QString& echec,
                            const QDateTime& maintenant);

// For every branch of the firm, how long ago it was last active, refreshed every 15 seconds while
// open. A page drawn as a dialog over a dimmed picture of the screen it opened from.
class SuccursalesStatusModal : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kIntervalleMs = 15000;
  static constexpr int kDelaiMs = 12000;

  explicit SuccursalesStatusModal(QWidget* fond = nullptr, QWidget* parent = nullptr);
  ~SuccursalesStatusModal() override;

  const QList<SucStatus>& statuts() const { return _statuts; }
  bool chargement() const { return _chargement; }
  const std::optional<QString>& message() const { return _message; }
  const QTimer* minuterie() const { return _minuterie; }

  QCoro::Task<> _fetch(bool progression);
  void fermer();

 Q_SIGNALS:
  void rafraichi();

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  void _buildBody();
  void placerCarte();

  QPixmap _fond;
  QWidget* _carte;
  QStackedWidget* _etats;
  QLabel* _messageErreur;
  QWidget* _lignes;
  QVBoxLayout* _listeLignes;
  QWidget* _bandePerimee;
  QLabel* _textePerime;
  QLabel* _pied;
  Anneau* _anneauPied;
  QTimer* _minuterie;

  QList<SucStatus> _statuts;
  bool _chargement = true;
  std::optional<QString> _message;
  std::optional<QDateTime> _dernier;
  bool _ferme = false;
  quint64 _requete = 0;
};
