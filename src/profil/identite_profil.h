#pragma once

#include <QHash>
#include <QWidget>

#include "profil/profil_local_service.h"

class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QVBoxLayout;
class ChampTelephoneWhatsapp;
class PreferencesStore;

// The identity form of the profile: who is signed in and the firm's identity. Fields are found by
// their form key (objectName "champ_<key>"). The stored password never enters a field: an empty
// password field keeps the stored credential.
class IdentiteProfil : public QWidget {
  Q_OBJECT
 public:
  explicit IdentiteProfil(QWidget* parent = nullptr);

  // Fills every field from the store (an absent key leaves it empty) and applies the role's rights.
  void charger(const PreferencesStore& prefs, const QString& role);
  QString texte(const QString& cle) const;
  QWidget* champ(const QString& cle) const { return _champs.value(cle); }
  // Shows the checks' messages; false when one fails.
  bool valider(const QString& role, bool credentielStocke);
  // The thirteen fields sent, with the stored credential when the password field is empty.
  ProfilTexte profil(const QString& motDePasseStocke) const;
  bool telephoneValide() const { return _telValide; }
  QString tailleEntete() const;
  QString tailleNormal() const;

  // The silent-save form keys.
  static const QStringList& clesSilencieuses();

 Q_SIGNALS:
  void modifie(const QString& cle, const QString& texte);

 private:
  QLineEdit* ligne(const QString& cle, const QString& libelle, bool masque = false);
  QPlainTextEdit* bloc(const QString& cle, const QString& libelle);
  void poserTelephone(const QString& numero, bool actif);
  void choisirCivilite();
  void choisirTaille(const QString& cleTaille, QLineEdit* champ);
  QVBoxLayout* _disposition;
  QVBoxLayout* _placeTelephone;
  QHash<QString, QWidget*> _champs;
  ChampTelephoneWhatsapp* _telephone = nullptr;
  QString _telephoneCharge;
  QString _telephoneSignale;
  QString _indicatif = QStringLiteral("243");
  bool _telValide = true;
  bool _chargement = false;
  bool _admin = false;
};
