#pragma once

#include <qcoro/qcorotask.h>
#include <QStringList>
#include <QWidget>

#include "auth/connexion_service.h"

class BoutonOccupe;
class QLineEdit;
class QKeyEvent;
class QListWidget;
class QListWidgetItem;
class QAction;

// The e-mail addresses already known on the device, for the login screens' suggestions.
class DatabaseHelper {
 public:
  static DatabaseHelper& instance();
  // Stored e-mails containing the text; "%" and "_" typed by the user match themselves.
  QCoro::Task<QStringList> getEmails(QString texte);

 private:
  DatabaseHelper() = default;
};

// What both login screens share; LoginPage and LoginPageWindows only pick the variant.
class LoginEcran : public QWidget {
  Q_OBJECT
 public:
  LoginEcran(VarianteLogin variante, QWidget* parent = nullptr);
  ~LoginEcran() override;

  VarianteLogin variante() const { return _variante; }
  bool chargement() const { return _chargement > 0; }
  QStringList suggestions() const { return _suggestions; }
  bool suggestionsAffichees() const;
  bool motDePasseAffiche() const { return _motDePasseAffiche; }

  void _login();
  void _fetchSuggestions(const QString& texte);
  void _goToRegister();
  void latitudeEtLongitude();
  // Plays the click sound; its failure shows as a red toast "Erreur son : ...".
  void jouerSonClic();
  // Portrait: asks for the camera once at a time, and opens the system settings when it is
  // refused for good.
  void _requestCameraPermission();
  bool demandeCameraEnCours() const { return _demandeCamera; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  QCoro::Task<> chercherSuggestions(QString texte, quint64 numero);
  QCoro::Task<> capturerPosition();
  QCoro::Task<> demanderCamera();
  QCoro::Task<> ouvrirPortrait();
  RetoursConnexion retours();
  void setChargement(bool actif);
  void basculerMotDePasse();
  void choisirSuggestion(QListWidgetItem* item);
  // Down from the e-mail enters the list; Enter takes a line, Escape or Up from the top goes back.
  bool toucheSuggestions(QObject* objet, const QKeyEvent* k);

  VarianteLogin _variante;
  QLineEdit* _email;
  QLineEdit* _motDePasse;
  QAction* _oeil;
  QListWidget* _listeSuggestions;
  BoutonOccupe* _connexion;
  QWidget* _aide;
  QStringList _suggestions;
  quint64 _numeroSuggestion = 0;
  int _chargement = 0;
  bool _motDePasseAffiche = false;
  bool _ouvert = false;
  bool _demandeCamera = false;
};
