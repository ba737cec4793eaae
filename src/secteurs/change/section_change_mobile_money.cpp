/*
 * Shows the exchange settings: for an Admin a card with the local currency and three rules, and
 * for any role two switches kept on the device. The card is built from defaults first, then
 * rebuilt when chargerReglesChange() has read the currencies and the stored values. A change made
 * in the card is put back at once and handed to a coroutine, which asks AdminGuard, shows the new
 * value and saves it through enregistrerRegleChange(). The two device switches write to
 * PreferencesStore directly. The coroutines hold a QPointer to the section, because it may be
 * destroyed while they wait.
 */
#include "secteurs/change/section_change_mobile_money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "core/database_service.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "profil/elements_reglage.h"
#include "profil/notice_profil.h"
#include "profil/reglages_profil.h"
#include "secteurs/change/change_reglages.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace {
// cle is at once the preference key, the key in _regles and the end of the switch's object name.
// raison is the text given to the admin gate, and libelle names the rule in the notice after
// saving.
struct RegleChange {
  const char* cle;
  const char* titre;
  const char* aide;
  const char* raison;
  const char* libelle;
};
// A rule added here gets its switch and its gate without further code, but its default in the
// constructor and its reading in chargerReglesChange() must be added too, or the switch shows as
// off.
constexpr RegleChange kReglesChange[] = {
    {"chg_bloquer_solde", "Bloquer si le solde ne suffit pas",
     "L'opération est refusée quand la caisse n'a pas assez de la devise à remettre. S'applique aussi aux "
     "caissiers, "
     "en ligne comme hors ligne.",
     "Modifier le blocage sur solde insuffisant", "Blocage sur solde insuffisant"},
    {"chg_capital_exige", "Exiger un capital de départ",
     "Aucune opération tant que le capital n'est pas enregistré. Pour les bureaux agréés qui déposent leur "
     "capital "
     "en banque avant d'ouvrir.",
     "Modifier l'exigence de capital", "Capital de départ exigé"},
    {"chg_gain_hors_journal", "Ne pas comptabiliser le gain de change",
     "Le gain reste affiché au moment de l'opération, mais n'entre pas dans les journaux ni dans le "
     "bénéfice.",
     "Modifier la comptabilisation du gain de change", "Gain de change hors journaux"}};

// Null for an unknown key, which is how basculerRegle() turns away a name that is not a rule. The
// pointer stays valid, as the table is static.
const RegleChange* regleChange(const QString& cle) {
  for (const RegleChange& r : kReglesChange)
    if (cle == QLatin1String(r.cle)) return &r;
  return nullptr;
}
}  // namespace

SectionChangeMobileMoney::SectionChangeMobileMoney(ReglagesProfil& reglages, const QString& role,
                                                   QWidget* parent)
    : QWidget(parent), _r(reglages), _admin(role == QLatin1String("Admin")) {
  auto* l = disposition::colonne(this, {}, 12);
  // Fresh defaults until the loader has read the stored rules.
  _regles = {{QStringLiteral("chg_bloquer_solde"), true},
             {QStringLiteral("chg_capital_exige"), false},
             {QStringLiteral("chg_gain_hors_journal"), false}};
  // construireRegles() reads _regles, so the defaults above must be set first. carte() fills
  // _placeRegles, the layout that receives the content at each rebuild.
  if (_admin) {
    _blocRegles = elementsReglage::carte(this, &_placeRegles);
    _blocRegles->setObjectName(QStringLiteral("blocReglesChange"));
    l->addWidget(_blocRegles);
    construireRegles();
  }
  auto* gestion = elementsReglage::ligneInterrupteur(
      this, l, QStringLiteral("interrupteur_gestion_solde_caisse"),
      QStringLiteral("Gérer le solde de caisse"), {}, _r.oui(QStringLiteral("gestion_solde_caisse")));
  auto* conditionLigne = new QWidget(this);
  auto* lc = disposition::colonne(conditionLigne, {});
  auto* condition = elementsReglage::ligneInterrupteur(
      conditionLigne, lc, QStringLiteral("interrupteur_solde_conditionne_sortie"),
      QStringLiteral("Conditionner les sorties par les fonds disponibles"), {},
      _r.oui(QStringLiteral("solde_conditionne_sortie")));
  l->addWidget(conditionLigne);
  // The second switch is shown while the first is on. Hiding it leaves its stored value alone, so
  // it comes back as it was left.
  conditionLigne->setVisible(gestion->isChecked());
  // Writes the preference and the shared ReglagesProfil map together, so code reading _r sees the
  // change without going back to the store.
  auto poser = [this](const QString& cle, bool on) {
    PreferencesStore::instance().setString(cle, on ? QStringLiteral("oui") : QStringLiteral("non"));
    _r.interrupteurs.insert(cle, on);
  };
  connect(gestion, &QCheckBox::clicked, this, [poser, conditionLigne](bool on) {
    poser(QStringLiteral("gestion_solde_caisse"), on);
    conditionLigne->setVisible(on);
  });
  connect(condition, &QCheckBox::clicked, this,
          [poser](bool on) { poser(QStringLiteral("solde_conditionne_sortie"), on); });
  // Comes last because the loader ends in construireRegles(), which needs the card to exist.
  if (_admin) lancerTache(chargerReglesChange(), QStringLiteral("Règles du change"));
}

// Needs _blocRegles and _placeRegles, created just for an Admin, so neither this nor the loader
// may run for another role. On the first call _contenuRegles is null and the delete does nothing.
void SectionChangeMobileMoney::construireRegles() {
  // Rebuilt whole once the currencies are known: the old rows go with their container.
  delete _contenuRegles;
  _contenuRegles = new QWidget(_blocRegles);
  _placeRegles->addWidget(_contenuRegles);
  auto* l = disposition::colonne(_contenuRegles, {}, 8);
  QWidget* bloc = _contenuRegles;
  auto* titre = libelle::simple(QStringLiteral("Monnaie du pays"), bloc, "sous-titre");
  l->addWidget(titre);
  l->addWidget(elementsReglage::aide(
      bloc,
      QStringLiteral("Celle dans laquelle vos taux sont exprimés. Le calcul de change s'appuie sur elle : "
                     "si elle est mal réglée, les montants convertis sont faux.")));
  if (_devises.size() > 1) {
    auto* choix = new QComboBox(bloc);
    choix->setObjectName(QStringLiteral("choixDeviseLocale"));
    choix->setAccessibleName(QStringLiteral("Monnaie du pays"));
    choix->addItems(_devises);
    // indexOf() gives -1 when the local currency is not in the list; qMax then selects the first
    // entry instead of leaving the box blank.
    choix->setCurrentIndex(qMax(0, _devises.indexOf(_deviseLocale)));
    titre->setBuddy(choix);
    // textActivated is emitted for the user's choice and not for setCurrentText(), so putting the
    // old value back does not start this again.
    connect(choix, &QComboBox::textActivated, this, [this, choix](const QString& code) {
      choix->setCurrentText(_deviseLocale);  // moves once the gate agreed
      lancerTache(changerDeviseLocale(code), QStringLiteral("Monnaie du pays"));
    });
    l->addWidget(choix);
  } else {
    auto* note =
        new QLabel(QStringLiteral("Vous n'avez encore créé aucune devise. Créez-les dans l'écran Devises : "
                                  "c'est la liste que tous les écrans du change proposeront."),
                   bloc);
    note->setObjectName(QStringLiteral("noteAucuneDevise"));
    note->setWordWrap(true);
    note->setProperty("role", "encadre");
    l->addWidget(note);
  }
  auto* trait = new QFrame(bloc);
  trait->setFrameShape(QFrame::HLine);
  l->addWidget(trait);
  for (const RegleChange& regle : kReglesChange) {
    const QString cle = QLatin1String(regle.cle);
    auto* s = elementsReglage::ligneInterrupteur(bloc, l, QStringLiteral("interrupteur_") + cle,
                                                 QString::fromUtf8(regle.titre),
                                                 QString::fromUtf8(regle.aide), _regles.value(cle));
    // clicked, unlike toggled, is not emitted by setChecked(); otherwise putting the switch back
    // would call this slot again.
    connect(s, &QCheckBox::clicked, this, [this, s, cle](bool on) {
      s->setChecked(!on);  // moves once the gate agreed
      lancerTache(basculerRegle(cle, on), QStringLiteral("Règle du change"));
    });
  }
}

QCoro::Task<> SectionChangeMobileMoney::chargerReglesChange() {
  QPointer<SectionChangeMobileMoney> self(this);
  auto& prefs = PreferencesStore::instance();
  const QString idm = prefs.texte(QStringLiteral("idm"));
  const bool enLigne =
      prefs.texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
  Executor* db = co_await DatabaseService::instance().database();
  const QStringList liste = co_await ChangeReglages::devises(db, idm, enLigne);
  // The section may have been closed during the two waits above. No member is touched before this
  // test and nothing waits after it, so one test is enough.
  if (!self) co_return;
  _deviseLocale = ChangeReglages::deviseLocale();
  // A missing preference reads as "oui" here, so this rule is on until someone turns it off. The
  // two rules below are off until "oui" is stored. Both agree with the constructor's defaults.
  _regles.insert(
      QStringLiteral("chg_bloquer_solde"),
      prefs.texte(QStringLiteral("chg_bloquer_solde"), QStringLiteral("oui")) == QLatin1String("oui"));
  for (const char* cle : {"chg_capital_exige", "chg_gain_hors_journal"})
    _regles.insert(QLatin1String(cle), prefs.texte(QLatin1String(cle)) == QLatin1String("oui"));
  _devises = liste;
  construireRegles();
  // Set before the signal, so that a slot of charge() already finds reglesLues() true.
  _lues = true;
  Q_EMIT charge();
}

// code is taken by value because the coroutine outlives the caller's string once it waits. An
// empty or unchanged code ends without asking the gate and without termine(); a refusal by the
// gate does emit it.
QCoro::Task<> SectionChangeMobileMoney::changerDeviseLocale(QString code) {
  QPointer<SectionChangeMobileMoney> self(this);
  if (code.isEmpty() || code == _deviseLocale) co_return;
  const bool oui = co_await AdminGuard::autoriser(this, QStringLiteral("Changer la monnaie du pays"));
  if (!self) co_return;
  if (!oui) {
    Q_EMIT termine(QStringLiteral("chg_devise_locale"));
    co_return;
  }
  _deviseLocale = code;
  // Looked up by name, because a rebuild during the wait may have replaced the box the user
  // clicked.
  if (auto* choix = findChild<QComboBox*>(QStringLiteral("choixDeviseLocale"))) choix->setCurrentText(code);
  ChampsFormulaire valeurs;
  valeurs.append({QStringLiteral("chg_devise_locale"), code});
  co_await enregistrerRegleChange(valeurs, QStringLiteral("Monnaie du pays (") + code + QLatin1Char(')'),
                                  QStringLiteral("chg_devise_locale"));
}

// Same path as changerDeviseLocale(): gate, display, save. Example: chg_capital_exige with on true
// is saved as "oui".
QCoro::Task<> SectionChangeMobileMoney::basculerRegle(QString cle, bool on) {
  QPointer<SectionChangeMobileMoney> self(this);
  if (!regleChange(cle)) co_return;
  const QString raison = QString::fromUtf8(regleChange(cle)->raison);
  const QString libelle = QString::fromUtf8(regleChange(cle)->libelle);
  const bool oui = co_await AdminGuard::autoriser(this, raison);
  if (!self) co_return;
  if (!oui) {
    Q_EMIT termine(cle);
    co_return;
  }
  // Recorded here as well as on the switch, so that a later rebuild of the card shows the new
  // value.
  _regles.insert(cle, on);
  if (auto* s = findChild<QCheckBox*>(QStringLiteral("interrupteur_") + cle)) s->setChecked(on);
  ChampsFormulaire valeurs;
  valeurs.append({cle, on ? QStringLiteral("oui") : QStringLiteral("non")});
  co_await enregistrerRegleChange(valeurs, libelle, cle);
}

QCoro::Task<> SectionChangeMobileMoney::enregistrerRegleChange(ChampsFormulaire valeurs, QString libelle,
                                                               QString cle) {
  QPointer<SectionChangeMobileMoney> self(this);
  // Two quick changes of one rule may finish in the other order. The ticket is taken before the
  // wait, and just the latest one for this key shows its notice and emits termine(); tickets of
  // other rules do not interfere.
  const int jeton = _jetons.prendre(cle);
  const bool ok = co_await ChangeReglages::enregistrer(valeurs);
  if (!self || !_jetons.dernier(cle, jeton)) co_return;
  noticeProfil::montrer(this, ChangeReglages::message(ok, libelle),
                        ok ? noticeProfil::Ton::Succes : noticeProfil::Ton::Attention, 6000);
  Q_EMIT termine(cle);
}
