#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

// Countries offered by the telephone field, DR Congo first.
struct PaysTelephone {
  QString code;       // two letters, "CD"
  QString nom;        // French name
  QString indicatif;  // dialling code without "+", "243"
};

namespace telephone {
const QList<PaysTelephone>& pays();
// The country of a two-letter code, or null.
const PaysTelephone* paysDeCode(const QString& code);
// Digits only, a leading "00" dropped, then the dialling code in front unless the digits already
// begin with it (the national number loses its leading zeros). Empty input gives empty text.
QString normaliser(const QString& saisie, const QString& indicatif);
// At least the dialling code plus 6 digits, at most 15 digits in all.
bool estValide(const QString& normalise, const QString& indicatif);

// An initial number split into the country it names and the part shown in the input.
struct NumeroInitial {
  QString codePays;
  QString saisie;
};
NumeroInitial lireNumeroInitial(const QString& numero,
                                const QString& codePaysParDefaut = QStringLiteral("CD"));
}  // namespace telephone

// International telephone field: a country picker ("CD +243" at first) before the input, a check
// mark or warning sign while something is typed, the number that will be stored when it is valid,
// and its own error line. Reports the normalised number after it is first shown and after each
// change of number or country.
class WhatsappPhoneField : public QWidget {
  Q_OBJECT
 public:
  explicit WhatsappPhoneField(const QString& libelle, QWidget* parent = nullptr, bool enabled = true,
                              const QString& initialNumber = {});

  QString numero() const;  // normalised
  QString indicatif() const;
  QString codePays() const;
  bool estValide() const;
  QString saisie() const;
  void setPays(const QString& codePays);
  // The form's validation: shows and gives the error ("" when the field passes).
  QString valider();
  QString erreur() const;

 Q_SIGNALS:
  void change(const QString& numero, const QString& indicatif, const QString& codePays, bool valide);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void miseAJour(bool interaction);
  QString messageErreur() const;
  void appliquerCouleurs();

  QComboBox* _pays;
  QLineEdit* _saisie;
  QLabel* _etat;
  QLabel* _enregistre;
  QLabel* _erreur;
  QLabel* _libelle;
  bool _interagi = false;
  bool _premierRapport = false;
};
