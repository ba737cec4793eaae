#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;

// One row of the dialling table.
struct PaysTelephone {
  QString name;  // French, as shown and searched
  QString iso;   // "CD"
  QString dial;  // without "+", "243"
};

// The 195 countries, in French alphabetical order ignoring accents. Where two rows share a code
// ("1", "7") the first one wins when a stored number is read back.
const QList<PaysTelephone>& countries();

// The international digits form: digits only, a leading "00" dropped, then the dialling code in
// front unless the digits already begin with it (the national number loses its leading zeros).
QString normalizeWhatsappNumber(const QString& dial, const QString& text);
// Two regional-indicator letters for a two-letter code, "🌐" for anything else.
QString flagEmoji(const QString& iso);

namespace telephone {
// The search form of a text: lower case, the usual French accents and ligatures dropped.
QString stripAccents(const QString& text);
// At least the dialling code plus 6 digits, at most 15 digits in all.
bool estValide(const QString& normalise, const QString& dial);
// The row of a two-letter code, or null.
const PaysTelephone* paysDeCode(const QString& iso);
// The picker's list for a search text: every row whose name (accents aside) or dialling code holds
// it, sorted by name in plain character-code order.
QList<PaysTelephone> rechercherPays(const QString& recherche);

// A stored number split back into a country and the local part shown in the input.
struct NumeroInitial {
  PaysTelephone pays;
  QString saisie;
};
NumeroInitial appliquerInitial(const QString& texte, const PaysTelephone& courant);
}  // namespace telephone

// The country picker: a search field over the sorted list. Gives the chosen row, or nothing when it is
// closed without a choice.
class FeuillePays : public QDialog {
  Q_OBJECT
 public:
  explicit FeuillePays(QWidget* parent = nullptr);
  const QList<PaysTelephone>& filtered() const { return _filtered; }
  const PaysTelephone* choix() const { return _choisi ? &_choix : nullptr; }
  void surRecherche(const QString& texte);

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  void placer();

  QLineEdit* _recherche;
  QListWidget* _liste;
  QLabel* _vide;
  QList<PaysTelephone> _filtered;
  PaysTelephone _choix;
  bool _choisi = false;
};

// International telephone field: the country's flag and dialling code before the input, a check mark
// or warning sign inside it while something is typed, the number that will be stored when it is valid,
// and its own error line. Reports the normalised number once it is first shown and after each change
// of number or country.
class ChampTelephoneWhatsapp : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kPaysParDefaut = QStringLiteral("CD");

  // `initialNumber` is read once, here; a form that loads another number builds a new field.
  explicit ChampTelephoneWhatsapp(const QString& libelle, QWidget* parent = nullptr, bool enabled = true,
                                  const QString& initialNumber = {});

  QString numero() const;  // normalised
  QString indicatif() const { return _country.dial; }
  QString codePays() const { return _country.iso; }
  bool estValide() const;
  QString saisie() const;
  void setPays(const QString& codePays);
  // The form's own note under the field, shown while the number is not valid.
  void setNote(const QString& note);
  // The form's validation: shows and gives the error ("" when the field passes).
  QString valider();
  QString erreur() const;
  // "valide", "invalide" or "" (nothing typed): the sign inside the field.
  QString suffixe() const { return _etatSuffixe; }
  QString note() const;
  // Opens the picker over the window (the prefix does it on a click).
  void ouvrirChoixPays();

 Q_SIGNALS:
  void change(const QString& numero, const QString& indicatif, const QString& codePays, bool valide);

 protected:
  void showEvent(QShowEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  void choisirPays(const PaysTelephone& pays);
  void miseAJour(bool interaction);
  QString messageErreur() const;
  void notifier();
  void placerPrefixe();

  PaysTelephone _country;
  QWidget* _prefixe;
  QLineEdit* _saisie;
  QAction* _suffixe;
  QLabel* _note;
  QLabel* _erreur;
  QLabel* _libelle;
  QString _noteFormulaire;
  QString _etatSuffixe;
  bool _interagi = false;
  bool _premierRapport = false;
};
