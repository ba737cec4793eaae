#pragma once

#include <qcoro/qcorotask.h>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <optional>

#include "core/serveur_client.h"
#include "ui/declarations_widgets.h"

class Minuterie;
class Anneau;

namespace antivolEcran {
// Serial numbers as the server stores them: trimmed, upper case, without any blank.
QString normaliser(const QString& texte);
// A dialog with the failure's message and one "Fermer" button; it does not block.
void erreur(QWidget* contexte, const std::exception& e, const QString& titre);
void info(QWidget* contexte, const QString& texte);
// The map pages of a point. Their addresses are settings ("antivol_lien_carte",
// "antivol_lien_itineraire") to which "lat,lng" is appended; by default OpenStreetMap's pages.
QString lien(bool directions, double latitude, double longitude);
}  // namespace antivolEcran

// The anti-theft pages, and the block page following the service.
void enregistrerPagesAntivol();

// Registers this terminal under its serial number and shows whether its location may be read
// always.
class TerminalAntivolScreen : public QWidget {
  Q_OBJECT
 public:
  explicit TerminalAntivolScreen(QWidget* parent = nullptr);
  ~TerminalAntivolScreen() override;

  void _relire(bool signaler = false);
  void _enregistrer();
  void didChangeAppLifecycleState(Qt::ApplicationState etat);

 private:
  QCoro::Task<> enregistrer(QString serie);
  void build();
  void activer();

  QString _serie;
  std::optional<bool> _toujours;
  bool _enregistrement = false;
  QVBoxLayout* _haut = nullptr;
  QLineEdit* _serieCtrl = nullptr;
  QPushButton* _bouton = nullptr;
};

// The owner's terminals bought in the firm's name: theft declarations, position requests, maps.
class AntivolAppareilsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AntivolAppareilsScreen(QWidget* parent = nullptr);

  void _verifier(bool silencieux = false);
  void _ajouter();
  void _declarerVol(const QString& serie);
  void _geste(const QString& action, const ChampsFormulaire& champs, const QString& message);
  bool chargement() const { return _chargement; }

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> verifier(bool silencieux);
  QCoro::Task<> geste(QString action, ChampsFormulaire champs, QString message);
  void build();
  QWidget* _carte(const QJsonObject& device);
  void placerBoutonFlottant();

  QList<QJsonObject> _appareils;
  QList<QJsonObject> _produits;
  bool _chargement = true;
  QString _texteErreur;
  Minuterie* _timer = nullptr;
  quint64 _derniere = 0;
  int _enVol = 0;
  QToolButton* _rafraichir = nullptr;
  QPushButton* _ajout = nullptr;
  QWidget* _corps = nullptr;
  Anneau* _anneau = nullptr;
  QLabel* _erreur = nullptr;
  QScrollArea* _zone = nullptr;
  QVBoxLayout* _liste = nullptr;
};
