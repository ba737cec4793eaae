/*
 * Declares one sign-up widget as a base class, with two thin subclasses that add nothing but a
 * public constructor. The base takes the layout choice as a constructor argument and keeps it in a
 * flag, so code that holds a base pointer can ask paysage() instead of testing the class. The
 * input widgets are kept as member pointers and in maps keyed by field name; their types are
 * forward-declared here, so an includer does not pull in their headers.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QMap>
#include <QString>
#include <QWidget>

#include "auth/inscription.h"

class BoutonOccupe;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class ChampTelephoneWhatsapp;

// The sign-up screen of a new firm; the portrait and landscape variants differ only in their
// heading, the order of three sectors, the Enter key and their failure sheet.
class EcranInscription : public QWidget {
  Q_OBJECT
 public:
  ~EcranInscription() override;

  bool paysage() const { return _paysage; }
  bool enEnvoi() const { return _enEnvoi; }
  // Field name ("nom", "entreprise", "adresse", "devise", "secteur", "email", "mdp") -> shown error.
  QString erreurChamp(const QString& champ) const;
  inscription::Saisie saisie() const;

  void submit();  // "S'enregistrer"
  QCoro::Task<> _submitForm();

 protected:
  // Protected, so a screen is built through a subclass, which has to pass the layout choice.
  EcranInscription(bool paysage, QWidget* parent);
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  QWidget* construireCarte();
  QWidget* section(const QString& titre, const QString& symbole);
  QLineEdit* champTexte(QVBoxLayout* l, const QString& nom, const QString& libelle);
  QComboBox* liste(QVBoxLayout* l, const QString& nom, const QString& libelle, const QStringList& choix);
  void ajouterErreur(QVBoxLayout* l, const QString& nom);
  void montrerErreurs(const QMap<QString, QString>& erreurs);
  void setEnvoi(bool envoi);
  QCoro::Task<> checkAndCreateLoginTable();
  void getDeviceUniqueId();
  void echec(const inscription::Saisie& s, const QString& erreur);
  void ouvrirDetails(const inscription::Saisie& s, const QString& erreur);
  void versConnexion();

  // Has no default, unlike the other flags, so the constructor must set it.
  bool _paysage;
  bool _enEnvoi = false;
  bool _ouvert = false;
  QString _deviceId, _deviceName;
  // The code starts as a dialling code in digits, not as a two-letter country code.
  QString _telephone, _codePays = QStringLiteral("243");
  bool _telephoneValide = false;

  // Use value() to look up a name that may be missing: the non-const operator[] would insert a
  // null pointer under it.
  QMap<QString, QLineEdit*> _champs;
  QMap<QString, QLabel*> _erreurs;
  QComboBox* _devise = nullptr;
  QComboBox* _secteur = nullptr;
  ChampTelephoneWhatsapp* _whatsapp = nullptr;
  BoutonOccupe* _boutonEnregistrer = nullptr;
  QWidget* _carte = nullptr;
};

class RegistrationForm : public EcranInscription {
  Q_OBJECT
 public:
  explicit RegistrationForm(QWidget* parent = nullptr);
};

class RegisterWindows : public EcranInscription {
  Q_OBJECT
 public:
  explicit RegisterWindows(QWidget* parent = nullptr);
};
