/*
 * Declares a settings widget whose saves are coroutines that work on one shared ReglagesProfil.
 * Input fields and switches are kept in hash tables under their setting key, so a save can be
 * asked for by key instead of by widget. The cards are separate child widgets held as pointers,
 * and the termine signal reports the end of a save.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QWidget>

#include "core/serveur_client.h"
#include "profil/jetons_reglage.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct ReglagesProfil;

// The section "Fidélité des clients": the loyalty scheme's switch and rules, the firm options
// sponsored loyalty and repeat-purchase reward, and the points given to every product at once.
class SectionFidelite : public QWidget {
  Q_OBJECT
 public:
  static const QString kMessageInternetSeul;

  SectionFidelite(ReglagesProfil& reglages, const QString& role, QWidget* parent = nullptr);

  // Gives null for a key that has no field, because QHash::value falls back to a default value.
  QLineEdit* champ(const QString& cle) const { return _champs.value(cle); }
  // The strings are taken by value so that the coroutine frame owns them; references could dangle
  // once the save is suspended.
  QCoro::Task<> sauverPaire(QString cleA, QString cleB, QString libelle);
  QCoro::Task<> sauverValidite();
  QCoro::Task<> sauverRecompense();
  QCoro::Task<> sauverValeurPoint();
  QCoro::Task<> sauverPlafondPct();
  QCoro::Task<> sauverSeuilMini();
  QCoro::Task<> basculerOption(QString option, bool on);
  void sauverPointsProduit();

 Q_SIGNALS:
  void termine(const QString& quoi);  // a save has ended (tests)

 private:
  QCoro::Task<> enregistrer(ChampsFormulaire valeurs, QString libelle, QString jeton);
  QCoro::Task<> basculerReglage(QString cle, bool on, QString libelleOui, QString libelleNon);
  QLineEdit* nouveauChamp(QWidget* parent, const QString& cle, const QString& libelle);
  QWidget* carteSimple();
  QWidget* carteBareme();
  QWidget* carteValeur();
  QWidget* cartePointsProduit();
  void montrerCartes();
  void majEquivalence();
  void surSaisiePaire(const QString& clePts, const QString& cleMontant, const QString& libelle);
  QString texte(const QString& cle) const;

  // Held by reference, so the settings object must outlive this widget.
  ReglagesProfil& _r;
  bool _admin;
  JetonsReglage _jetons;
  QHash<QString, QLineEdit*> _champs;
  QHash<QString, QCheckBox*> _interrupteurs;
  QWidget* _corps = nullptr;
  QWidget* _carteSimple = nullptr;
  QWidget* _carteBareme = nullptr;
  QWidget* _carteValeur = nullptr;
  QWidget* _plafondPct = nullptr;
  QLabel* _equivalence = nullptr;
};
