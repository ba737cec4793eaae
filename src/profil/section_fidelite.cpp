/*
 * Builds the loyalty settings page and saves what the owner changes on it. The card builders
 * register their fields in _champs under a key, and the save methods read the text back by that
 * key through texte(). Plain settings end in enregistrer(), which updates _r, waits for the
 * service, then shows a notice and emits termine(). The two options handled by OptionsTenant go
 * through basculerOption(), which can be refused and then puts the switch back. After a wait, a
 * QPointer and a token per key decide whether the answer may still touch the page. The points per
 * product are a one-off update of the product table, done without a coroutine.
 */
#include "profil/section_fidelite.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/lecteur_nombre.h"
#include "core/options_tenant.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "fidelite/fidelite_recompense.h"
#include "fidelite/fidelite_reglages_service.h"
#include "profil/elements_reglage.h"
#include "profil/notice_profil.h"
#include "profil/points_produits.h"
#include "profil/reglages_profil.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/police.h"
#include "ui/saisie.h"

// Handed to firmeTableLocale() by sauverPointsProduit(), which stops when no firm id comes back.
const QString SectionFidelite::kMessageInternetSeul =
    QStringLiteral("Action indisponible en mode 100% internet : repassez en mode local pour l'appliquer.");

namespace {
using noticeProfil::Ton;

// A switch is sent to the service as this text, while _r.interrupteurs keeps the boolean.
QString ouiNonFid(bool on) { return on ? QStringLiteral("oui") : QStringLiteral("non"); }

// A real number as it is usually written: a decimal point and at least one decimal ("0.0", "2.5").
QString texteReelFid(double v) {
  // 15 significant digits hide the noise of binary fractions: 0.1 + 0.2 comes out as "0.3". In
  // this format 2500 gives "2500" and 1e15 gives "1e+15".
  QString t = QString::number(v, 'g', 15);
  // "2500" becomes "2500.0", but "1e+15" must stay as it is, since "1e+15.0" would not be a
  // number.
  if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e'))) t += QStringLiteral(".0");
  return t;
}

QToolButton* boutonSauverFid(QWidget* parent, const QString& nom) {
  auto* b = bouton::outil(QStringLiteral("💾"), QStringLiteral("Enregistrer"), parent, nom, "icone-accent");
  // The button shows an emoji, so a screen reader needs a word to read out.
  b->setAccessibleName(QStringLiteral("Enregistrer"));
  return b;
}

QLabel* italiqueFid(QWidget* parent, const QString& texte) {
  QLabel* l = elementsReglage::aide(parent, texte);
  // Works on a copy because QWidget hands out its font read-only; starting from the label's own
  // font changes nothing but the slant.
  QFont f = l->font();
  f.setItalic(true);
  l->setFont(f);
  return l;
}
}  // namespace

// `reglages` is kept by reference, so it must outlive this widget. The role is compared exactly,
// capital included, and _admin then decides which switches and buttons are enabled.
SectionFidelite::SectionFidelite(ReglagesProfil& reglages, const QString& role, QWidget* parent)
    : QWidget(parent), _r(reglages), _admin(role == QLatin1String("Admin")) {
  auto* l = disposition::colonne(this, {}, 12);
  using elementsReglage::ligneInterrupteur;
  auto* maitre = ligneInterrupteur(this, l, QStringLiteral("interrupteur_fidelite_client"),
                                   QStringLiteral("Gérer la fidelité des clients"), {},
                                   _r.oui(QStringLiteral("fidelite_client")));
  // Holds everything below the master switch, so one setVisible() hides or shows the rest of the
  // page.
  _corps = new QWidget(this);
  auto* lc = disposition::colonne(_corps, {}, 12);
  l->addWidget(_corps);
  // The body follows the click at once, without waiting for the save to end.
  connect(maitre, &QCheckBox::clicked, this, [this](bool on) {
    _corps->setVisible(on);
    lancerTache(
        basculerReglage(QStringLiteral("fidelite_client"), on, QStringLiteral("Fidélité clients activée"),
                        QStringLiteral("Fidélité clients désactivée")),
        QStringLiteral("Fidélité clients"));
  });

  auto* parFacture = ligneInterrupteur(
      _corps, lc, QStringLiteral("interrupteur_ne_pas_considerer_point_par_produit"),
      QStringLiteral("Ne pas considérer les points par produits mais point par valeur total de facture"), {},
      _r.oui(QStringLiteral("ne_pas_considerer_point_par_produit")));
  // The firm's rule like the others: two tills of one firm must give the same points for the same sale.
  connect(parFacture, &QCheckBox::clicked, this, [this](bool on) {
    lancerTache(basculerReglage(QStringLiteral("ne_pas_considerer_point_par_produit"), on,
                                QStringLiteral("Calcul des points sur le total de la facture"),
                                QStringLiteral("Calcul des points par produit")),
                QStringLiteral("Fidélité clients"));
  });

  // The card builders use _corps as parent, so it has to exist before the first of them is called.
  _carteSimple = carteSimple();
  lc->addWidget(_carteSimple);

  // The outer lambda may capture by reference because it runs inside the constructor; the click
  // handler outlives it and therefore copies `opt`. The starting state is read under
  // prefActive(opt), the same key basculerOption() writes, and the switch is kept in
  // _interrupteurs so that a refusal can reset it.
  auto option = [&](const QString& opt, const QString& titre, const QString& aide) {
    auto* s = ligneInterrupteur(_corps, lc, QStringLiteral("interrupteur_") + opt, titre, aide,
                                _r.oui(OptionsTenant::prefActive(opt)));
    // Other roles see the state of the option but can't change it.
    s->setEnabled(_admin);
    _interrupteurs.insert(opt, s);
    // `clicked` comes from the user, not from setChecked(). With `toggled`, putting the switch
    // back after a refusal would start a second request.
    connect(s, &QCheckBox::clicked, this, [this, opt](bool on) {
      lancerTache(basculerOption(opt, on), QStringLiteral("Option de fidélité"));
    });
  };
  option(QStringLiteral("fidelite_reseau"), QStringLiteral("Fidélité parrainée ?"),
         QStringLiteral(
             "Chaque client a un compte avec son numéro de téléphone, son parrain et un code secret. Les "
             "points d'un achat se partagent entre l'acheteur et ses deux parrains, et la monnaie à rendre "
             "peut être gardée en points."));
  option(QStringLiteral("fidelite_recompense"), QStringLiteral("Récompenser les achats répétés ?"),
         QStringLiteral(
             "Une réduction au N-ième achat d'un même client, à partir d'un montant que vous fixez. Le "
             "compteur se lit sur les factures du client : il n'y a ni carte, ni compte à ouvrir."));
  _carteBareme = carteBareme();
  lc->addWidget(_carteBareme);
  _carteValeur = carteValeur();
  lc->addWidget(_carteValeur);
  // Not kept in a member: montrerCartes() leaves this card alone, so it shows whatever the two
  // options say.
  lc->addWidget(cartePointsProduit());

  _corps->setVisible(_r.oui(QStringLiteral("fidelite_client")));
  // Must come after the cards are built, since it dereferences the three card pointers.
  montrerCartes();
}

// The key must already be registered in _champs; an unknown one gives a null pointer, which is
// dereferenced here.
QString SectionFidelite::texte(const QString& cle) const { return _champs.value(cle)->text(); }

// Creates the field of one setting, filled from _r. The text is set in the constructor, before a
// signal is connected, so the first fill starts no save. The key serves three times: to read the
// value, to name the object ("champ_fid_valeur_point") and to find the field again in _champs.
QLineEdit* SectionFidelite::nouveauChamp(QWidget* parent, const QString& cle, const QString& libelle) {
  auto* e = new QLineEdit(_r.texte(cle), parent);
  e->setObjectName(QStringLiteral("champ_") + cle);
  e->setAccessibleName(libelle);
  e->setPlaceholderText(libelle);
  _champs.insert(cle, e);
  return e;
}

// One labelled field, with its save icon when `sauver` runs something.
static QVBoxLayout* blocChampFid(QWidget* parent, const QString& libelle, QLineEdit* e, QToolButton* b,
                                 const QString& note = {}) {
  // The layout is returned without an owner: the caller passes it to addLayout(), which takes it
  // over. The widgets inside belong to `parent`.
  auto* bloc = disposition::colonne(2);
  auto* t = new QLabel(libelle, parent);
  t->setProperty("role", "discret");
  // Ties the label to its field for assistive tools.
  t->setBuddy(e);
  bloc->addWidget(t);
  auto* ligne = new QHBoxLayout;
  ligne->addWidget(e, 1);
  // The scheme card passes null for its fields, because one button saves them together.
  if (b) ligne->addWidget(b);
  bloc->addLayout(ligne);
  if (!note.isEmpty()) bloc->addWidget(elementsReglage::aide(parent, note));
  return bloc;
}

// The card of the simple mode: two rates, each a number of points against an amount, then the
// validity in days. These fields save themselves while the user types, and the icons start the
// same saves by hand.
QWidget* SectionFidelite::carteSimple() {
  QVBoxLayout* l = nullptr;
  QWidget* c = elementsReglage::carte(_corps, &l, QStringLiteral("Paramètres de fidélité"));
  c->setObjectName(QStringLiteral("carteParametresFidelite"));
  // Read once, when the card is built, for the labels of the amounts; without a currency the
  // labels fall back to FC.
  const QString devise = _r.deviseBrute.isEmpty() ? QStringLiteral("FC") : _r.deviseBrute;
  // Builds one rate. The handlers copy both keys and the label, since they run long after this
  // lambda has returned.
  auto paire = [&](const QString& titre, const QString& clePts, const QString& cleMontant,
                   const QString& libelle) {
    auto* h = new QLabel(titre, c);
    police::gras(h);
    l->addWidget(h);
    auto* ligne = new QHBoxLayout;
    for (const auto& [cle, lib] : {std::pair{clePts, QStringLiteral("Nbre de pts")},
                                   std::pair{cleMontant, QStringLiteral("Montant ") + devise}}) {
      QLineEdit* e = nouveauChamp(c, cle, lib);
      QToolButton* b = boutonSauverFid(c, QStringLiteral("sauver_") + cle);
      // Either icon saves both halves of the rate, as sauverPaire() refuses a pair with an empty
      // half.
      connect(b, &QToolButton::clicked, this, [this, clePts, cleMontant, libelle] {
        lancerTache(sauverPaire(clePts, cleMontant, libelle), libelle);
      });
      ligne->addLayout(blocChampFid(c, lib, e, b), 1);
    }
    l->addLayout(ligne);
    // Connected after the loop, once both fields are in _champs. `textEdited` reports typing and
    // not setText(), so a change made by code starts no save.
    connect(_champs.value(clePts), &QLineEdit::textEdited, this,
            [this, clePts, cleMontant, libelle] { surSaisiePaire(clePts, cleMontant, libelle); });
    connect(_champs.value(cleMontant), &QLineEdit::textEdited, this,
            [this, clePts, cleMontant, libelle] { surSaisiePaire(clePts, cleMontant, libelle); });
  };
  paire(QStringLiteral("1. Cumule des points"), QStringLiteral("points_fidelite"),
        QStringLiteral("montant_points"), QStringLiteral("Cumul des points de fidélité"));
  paire(QStringLiteral("2. Utilisation des points"), QStringLiteral("points_fidelite_utilisation"),
        QStringLiteral("montant_points_utilisation"), QStringLiteral("Utilisation des points de fidélité"));
  QLineEdit* jours =
      nouveauChamp(c, QStringLiteral("nombre_jour_point"), QStringLiteral("Validité des points en Jours"));
  QToolButton* b = boutonSauverFid(c, QStringLiteral("sauver_nombre_jour_point"));
  connect(b, &QToolButton::clicked, this,
          [this] { lancerTache(sauverValidite(), QStringLiteral("Validité")); });
  // Saves on typing, from the next turn of the event loop. Emptying the field starts nothing, so
  // that deleting "30" to type "60" doesn't save an empty value in between; the icon does send an
  // empty text.
  connect(jours, &QLineEdit::textEdited, this, [this](const QString& t) {
    if (!t.isEmpty())
      QTimer::singleShot(0, this, [this] { lancerTache(sauverValidite(), QStringLiteral("Validité")); });
  });
  l->addLayout(blocChampFid(c, QStringLiteral("Validité des points en Jours"), jours, b));
  _equivalence = italiqueFid(c, {});
  _equivalence->setObjectName(QStringLiteral("equivalencePoints"));
  l->addWidget(_equivalence);
  // `textChanged` is wanted here, unlike the saves above: the sentence must also follow a change
  // made by code. The fields of the second rate don't appear in it.
  for (const char* cle : {"points_fidelite", "montant_points"})
    connect(_champs.value(QLatin1String(cle)), &QLineEdit::textChanged, this,
            &SectionFidelite::majEquivalence);
  // The fields were filled before the connection, so the first sentence has to be asked for.
  majEquivalence();
  return c;
}

// Shows the two texts as typed, with no check: 1 and 1000 in FC give "Équivalence: 1 point(s) =
// 1000 FC", and an empty field leaves a gap.
void SectionFidelite::majEquivalence() {
  const QString devise = _r.deviseBrute.isEmpty() ? QStringLiteral("FC") : _r.deviseBrute;
  _equivalence->setText(QStringLiteral("Équivalence: ") + texte(QStringLiteral("points_fidelite")) +
                        QStringLiteral(" point(s) = ") + texte(QStringLiteral("montant_points")) +
                        QLatin1Char(' ') + devise);
}

void SectionFidelite::surSaisiePaire(const QString& clePts, const QString& cleMontant,
                                     const QString& libelle) {
  // While one half is empty, sauverPaire() would answer each keystroke with "Veuillez remplir tous
  // les champs", so typing waits until both are filled.
  if (texte(clePts).isEmpty() || texte(cleMontant).isEmpty()) return;
  // Just after the field has been redrawn with the new character.
  QTimer::singleShot(0, this, [this, clePts, cleMontant, libelle] {
    lancerTache(sauverPaire(clePts, cleMontant, libelle), libelle);
  });
}

// The scheme's four fields have no icon of their own: rank, percentage, minimum and currency are
// checked and saved together by sauverRecompense(). The repeat switch stands apart and saves on
// its own click.
QWidget* SectionFidelite::carteBareme() {
  QVBoxLayout* l = nullptr;
  QWidget* c = elementsReglage::carte(_corps, &l, QStringLiteral("Barème de la récompense"));
  c->setObjectName(QStringLiteral("carteBaremeRecompense"));
  l->addWidget(elementsReglage::aide(
      c, QStringLiteral(
             "Un achat compte s'il atteint le montant minimum. Quand l'achat en cours est celui du rang "
             "indiqué, la réduction est proposée au moment d'encaisser.")));
  auto* ligne = new QHBoxLayout;
  ligne->addLayout(blocChampFid(c, QStringLiteral("Récompenser l'achat n°"),
                                nouveauChamp(c, QStringLiteral("fid_recomp_rang"),
                                             QStringLiteral("Récompenser l'achat n°")),
                                nullptr, QStringLiteral("10 = au 10e achat")),
                   1);
  ligne->addLayout(
      blocChampFid(c, QStringLiteral("Réduction (%)"),
                   nouveauChamp(c, QStringLiteral("fid_recomp_pct"), QStringLiteral("Réduction (%)")),
                   nullptr, QStringLiteral("10 = 10 % du total")),
      1);
  l->addLayout(ligne);
  auto* ligne2 = new QHBoxLayout;
  ligne2->addLayout(
      blocChampFid(c, QStringLiteral("Montant minimum"),
                   nouveauChamp(c, QStringLiteral("fid_recomp_min"), QStringLiteral("Montant minimum")),
                   nullptr, QStringLiteral("Vide ou 0 : tous les achats comptent")),
      3);
  QLineEdit* devise = nouveauChamp(c, QStringLiteral("fid_recomp_devise"), QStringLiteral("Devise"));
  // Forces capitals while typing. setText() would leave the cursor at the end, so its position is
  // saved and put back; it doesn't emit `textEdited` either, so the handler doesn't call itself.
  // The field is its own context, which ends the connection with it.
  connect(devise, &QLineEdit::textEdited, devise, [devise](const QString& t) {
    if (t != t.toUpper()) {
      const int pos = devise->cursorPosition();
      devise->setText(t.toUpper());
      devise->setCursorPosition(pos);
    }
  });
  ligne2->addLayout(blocChampFid(c, QStringLiteral("Devise"), devise, nullptr), 1);
  l->addLayout(ligne2);
  l->addWidget(italiqueFid(c, QStringLiteral("Seuls les achats réglés dans cette devise sont comptés.")));
  // With rank 10 and this switch on, purchases 10, 20 and 30 are rewarded; off, the 10th alone.
  auto* repete = elementsReglage::ligneInterrupteur(
      c, l, QStringLiteral("interrupteur_fid_recomp_repete"),
      QStringLiteral("Recommencer après chaque récompense"),
      QStringLiteral(
          "Activé : le 20e, le 30e achat sont récompensés aussi. Éteint : une seule fois par client."),
      _r.oui(QStringLiteral("fid_recomp_repete")));
  repete->setEnabled(_admin);
  connect(repete, &QCheckBox::clicked, this, [this](bool on) {
    lancerTache(basculerReglage(QStringLiteral("fid_recomp_repete"), on,
                                QStringLiteral("Récompense répétée à chaque cycle"),
                                QStringLiteral("Récompense une seule fois")),
                QStringLiteral("Récompense répétée"));
  });
  auto* enregistrerB = bouton::simple(QStringLiteral("Enregistrer le barème"), c, "primaire",
                                      QStringLiteral("boutonEnregistrerBareme"));
  // Same role rule as the switch above, here for the whole scheme.
  enregistrerB->setEnabled(_admin);
  connect(enregistrerB, &QPushButton::clicked, this,
          [this] { lancerTache(sauverRecompense(), QStringLiteral("Barème de la récompense")); });
  l->addWidget(enregistrerB);
  return c;
}

// Card of the sponsored mode, which takes the place of the simple card: what a point is worth,
// then the limits on paying with points. montrerCartes() decides when it shows.
QWidget* SectionFidelite::carteValeur() {
  QVBoxLayout* l = nullptr;
  QWidget* c = elementsReglage::carte(_corps, &l, QStringLiteral("Valeur et usage des points"));
  c->setObjectName(QStringLiteral("carteValeurPoints"));
  l->addWidget(
      elementsReglage::aide(c, QStringLiteral("Les points se saisissent sur chaque produit. Ici se règle ce "
                                              "qu'ils valent, et comment le client peut s'en servir.")));
  auto* ligne = new QHBoxLayout;
  ligne->addLayout(
      blocChampFid(c, QStringLiteral("1 point vaut"),
                   nouveauChamp(c, QStringLiteral("fid_valeur_point"), QStringLiteral("1 point vaut")),
                   nullptr),
      2);
  // One icon for two fields: it sits next to the currency, but sauverValeurPoint() saves the value
  // and the currency together.
  QToolButton* b = boutonSauverFid(c, QStringLiteral("sauver_fid_valeur_point"));
  connect(b, &QToolButton::clicked, this,
          [this] { lancerTache(sauverValeurPoint(), QStringLiteral("Valeur du point")); });
  ligne->addLayout(
      blocChampFid(c, QStringLiteral("Devise"),
                   nouveauChamp(c, QStringLiteral("fid_devise_point"), QStringLiteral("Devise")), b),
      1);
  l->addLayout(ligne);
  auto* plafond = elementsReglage::ligneInterrupteur(
      c, l, QStringLiteral("interrupteur_fid_plafond_actif"),
      QStringLiteral("Plafonner le paiement en points"),
      QStringLiteral("Sans plafond, un client au gros solde peut régler tout son achat en points."),
      _r.oui(QStringLiteral("fid_plafond_actif")));
  plafond->setEnabled(_admin);
  // Groups the label, field and icon of the percentage, so they hide together when the cap is off.
  // The field still exists then and keeps its text.
  _plafondPct = new QWidget(c);
  auto* lp = disposition::colonne(_plafondPct, {});
  QToolButton* bp = boutonSauverFid(_plafondPct, QStringLiteral("sauver_fid_plafond_pct"));
  connect(bp, &QToolButton::clicked, this,
          [this] { lancerTache(sauverPlafondPct(), QStringLiteral("Plafond")); });
  lp->addLayout(blocChampFid(_plafondPct, QStringLiteral("Part maximale du total (%)"),
                             nouveauChamp(_plafondPct, QStringLiteral("fid_plafond_pct"),
                                          QStringLiteral("Part maximale du total (%)")),
                             bp));
  l->addWidget(_plafondPct);
  _plafondPct->setVisible(_r.oui(QStringLiteral("fid_plafond_actif")));
  // Showing the percentage doesn't save it: the click stores the switch, and the percentage waits
  // for its own icon.
  connect(plafond, &QCheckBox::clicked, this, [this](bool on) {
    _plafondPct->setVisible(on);
    lancerTache(
        basculerReglage(QStringLiteral("fid_plafond_actif"), on,
                        QStringLiteral("Plafond du paiement en points"), QStringLiteral("Plafond retiré")),
        QStringLiteral("Plafond"));
  });
  QToolButton* bs = boutonSauverFid(c, QStringLiteral("sauver_fid_seuil_mini"));
  connect(bs, &QToolButton::clicked, this,
          [this] { lancerTache(sauverSeuilMini(), QStringLiteral("Seuil")); });
  l->addLayout(blocChampFid(
      c, QStringLiteral("Points minimum pour payer"),
      nouveauChamp(c, QStringLiteral("fid_seuil_mini"), QStringLiteral("Points minimum pour payer")), bs,
      QStringLiteral("0 = aucun seuil")));
  auto* code = elementsReglage::ligneInterrupteur(
      c, l, QStringLiteral("interrupteur_fid_code_exige"), QStringLiteral("Exiger le code secret du client"),
      QStringLiteral(
          "Le code est demandé dès qu'un compte en a un. Activé, un compte SANS code ne peut plus payer en "
          "points du tout."),
      _r.oui(QStringLiteral("fid_code_exige")));
  code->setEnabled(_admin);
  connect(code, &QCheckBox::clicked, this, [this](bool on) {
    lancerTache(basculerReglage(QStringLiteral("fid_code_exige"), on,
                                QStringLiteral("Code secret exigé pour payer en points"),
                                QStringLiteral("Code secret plus exigé")),
                QStringLiteral("Code secret"));
  });
  return c;
}

// A form for a one-off action rather than a setting. The field therefore isn't made by
// nouveauChamp(): it starts empty instead of being filled from _r, and is added to _champs by hand
// so that sauverPointsProduit() finds it.
QWidget* SectionFidelite::cartePointsProduit() {
  QVBoxLayout* l = nullptr;
  QWidget* c = elementsReglage::carte(_corps, &l, QStringLiteral("Points par produit"));
  c->setObjectName(QStringLiteral("cartePointsProduit"));
  l->addWidget(new QLabel(QStringLiteral("Définir le nombre de points pour tous les produits"), c));
  auto* e =
      saisie::champ(c, QStringLiteral("champPointsProduit"), QStringLiteral("Saisir le nombre de points"));
  e->setAccessibleName(QStringLiteral("Points par produit"));
  _champs.insert(QStringLiteral("points_produit"), e);
  QToolButton* b = boutonSauverFid(c, QStringLiteral("sauver_points_produit"));
  // The icon and the "Appliquer" button run the same method. It isn't a coroutine, so it is
  // connected directly, without lancerTache().
  connect(b, &QToolButton::clicked, this, &SectionFidelite::sauverPointsProduit);
  auto* ligne = new QHBoxLayout;
  ligne->addLayout(blocChampFid(c, QStringLiteral("Points par produit"), e, b), 1);
  auto* appliquer =
      bouton::simple(QStringLiteral("Appliquer"), c, "secondaire", QStringLiteral("boutonAppliquerPoints"));
  connect(appliquer, &QPushButton::clicked, this, &SectionFidelite::sauverPointsProduit);
  // Lines the button up with the field rather than with the label above it.
  ligne->addWidget(appliquer, 0, Qt::AlignBottom);
  l->addLayout(ligne);
  l->addWidget(
      italiqueFid(c, QStringLiteral("Cette action mettra à jour tous vos produits avec le nombre de points "
                                    "saisi")));
  return c;
}

// Derives what is visible from _r, so _r must be updated before the call. The simple card and the
// value card exclude each other; the scheme card depends on its own option. With both options on,
// the simple card is hidden and the other two show.
void SectionFidelite::montrerCartes() {
  const bool reseau = _r.oui(OptionsTenant::prefActive(QStringLiteral("fidelite_reseau")));
  _carteSimple->setVisible(!reseau);
  _carteValeur->setVisible(reseau);
  _carteBareme->setVisible(_r.oui(OptionsTenant::prefActive(QStringLiteral("fidelite_recompense"))));
}

// Common end of the setting saves. The parameters are taken by value because the coroutine goes on
// after its caller has returned, when a reference could dangle. `cle` names the group being saved:
// it numbers the requests and is sent with termine().
QCoro::Task<> SectionFidelite::enregistrer(ChampsFormulaire valeurs, QString libelle, QString cle) {
  QPointer<SectionFidelite> self(this);
  // Done before the wait, so that code reading _r meanwhile already finds the new values.
  for (const auto& [k, v] : valeurs) _r.textes.insert(k, v);
  // Typing "12" starts two saves under the same key. If the first answer comes after the second
  // save has begun, its token is no longer the last and it shows no notice; the request itself was
  // still sent.
  const int jeton = _jetons.prendre(cle);
  const bool ok = co_await FideliteReglagesService::enregistrer(valeurs);
  // The order matters: _jetons belongs to the widget, so it can be read only once `self` has shown
  // that the widget still exists.
  if (!self || !_jetons.dernier(cle, jeton)) co_return;
  noticeProfil::montrer(this, FideliteReglagesService::message(ok, libelle),
                        ok ? Ton::Succes : Ton::Attention, 5000);
  Q_EMIT termine(cle);
}

// Records the switch in both forms: the boolean in _r.interrupteurs here, then "oui" or "non" in
// _r.textes through enregistrer(). The label follows the new state.
QCoro::Task<> SectionFidelite::basculerReglage(QString cle, bool on, QString libelleOui, QString libelleNon) {
  _r.interrupteurs.insert(cle, on);
  ChampsFormulaire valeurs;
  valeurs.append({cle, ouiNonFid(on)});
  co_await enregistrer(valeurs, on ? libelleOui : libelleNon, cle);
}

// Saves a rate as a whole or not at all. Both texts are read before the first wait, so later
// typing can't mix into this request; it starts its own.
QCoro::Task<> SectionFidelite::sauverPaire(QString cleA, QString cleB, QString libelle) {
  const QString a = texte(cleA);
  const QString b = texte(cleB);
  if (a.isEmpty() || b.isEmpty()) {
    noticeProfil::montrer(this, QStringLiteral("Veuillez remplir tous les champs"));
    // termine() is emitted on a refusal too, so that whoever waits for the end of this save isn't
    // left hanging. The first key stands for the pair.
    Q_EMIT termine(cleA);
    co_return;
  }
  // The points of the rate are a number above zero as the money is; neither is kept as typed otherwise.
  const std::pair<QString, lecteurNombre::MontantSaisi> lus[] = {
      {cleA, lecteurNombre::quantite(a, QStringLiteral("Nbre de pts"))},
      {cleB, lecteurNombre::montant(b, QStringLiteral("Montant"))}};
  // Stops at the first refused half: with "abc" as points and "xyz" as amount, the points field
  // alone is marked and nothing is sent.
  for (const auto& [cle, m] : lus) {
    if (m) continue;
    QLineEdit* champ = _champs.value(cle);
    // Marked already: only its message changes, marking again would pull the focus from the other field.
    if (QLabel* marque = erreurChamp::etiquette(champ))
      marque->setText(m.refus);
    else
      erreurChamp::montrer(champ, m.refus);
    noticeProfil::montrer(this, m.refus, Ton::Attention);
    Q_EMIT termine(cleA);
    co_return;
  }
  // The checks above decide whether to save; what is sent is the text as typed, not the number
  // read from it.
  ChampsFormulaire valeurs;
  valeurs.append({cleA, a});
  valeurs.append({cleB, b});
  co_await enregistrer(valeurs, libelle, cleA);
}

// Sends the text as it stands, under its own key, so its answers don't compete with those of the
// two rates.
QCoro::Task<> SectionFidelite::sauverValidite() {
  ChampsFormulaire valeurs;
  valeurs.append({QStringLiteral("nombre_jour_point"), texte(QStringLiteral("nombre_jour_point"))});
  co_await enregistrer(valeurs, QStringLiteral("Durée de validité des points"),
                       QStringLiteral("nombre_jour_point"));
}

// Checks the scheme in the order of its fields and reports the first problem found: once `refus`
// is filled, the later checks are skipped.
QCoro::Task<> SectionFidelite::sauverRecompense() {
  const QString rangT = texte(QStringLiteral("fid_recomp_rang")).trimmed();
  const QString pctT = texte(QStringLiteral("fid_recomp_pct")).trimmed();
  const QString devise = texte(QStringLiteral("fid_recomp_devise")).trimmed();
  bool rangOk = false;
  // A whole number is required: "10.5" or an empty text sets rangOk to false.
  const int rang = rangT.toInt(&rangOk);
  const std::optional<double> pct = lecteurNombre::lire(pctT);
  QString refus;
  // The rank starts at 1; the percentage must be above 0 and at most 100, so 100 passes and 100.5
  // doesn't. `!pct` is tested first because an empty optional must not be dereferenced.
  if (!rangOk || rang < 1)
    refus = QStringLiteral(
        "Le rang récompensé doit être un nombre entier d'au moins 1 (10 pour « au 10e achat »).");
  else if (!pct || *pct <= 0 || *pct > 100)
    refus = QStringLiteral("La réduction doit être un pourcentage entre 1 et 100.");
  std::optional<double> min;
  // Skipped after an earlier refusal, since lireMontant() receives the same `refus` and could
  // replace its message.
  if (refus.isEmpty()) {
    min = erreurChamp::lireMontant(_champs.value(QStringLiteral("fid_recomp_min")),
                                   QStringLiteral("Montant minimum"), &refus);
    // `refus` holds the reader's reason at this point and is wrapped into the full sentence.
    if (!min)
      refus = lecteurNombre::refusAvecRaison(
          QStringLiteral("Le montant minimum doit être un nombre positif, ou vide."), refus);
  }
  if (refus.isEmpty() && devise.isEmpty())
    refus = QStringLiteral(
        "Indiquez la devise du barème : c'est elle qui dit si un achat atteint le montant minimum.");
  if (!refus.isEmpty()) {
    noticeProfil::montrer(this, refus, Ton::Attention);
    // "bareme" is not a setting key: it stands for the four fields together, here and as the token
    // key below.
    Q_EMIT termine(QStringLiteral("bareme"));
    co_return;
  }
  // Past the return above, `min` holds a value, because a failed read leaves a refusal; it can be
  // dereferenced. The rank and the minimum are rewritten from the numbers read: "010" is sent as
  // "10" and 5000 as "5000.0". The percentage keeps its trimmed text.
  ChampsFormulaire valeurs;
  valeurs.append({QStringLiteral("fid_recomp_rang"), QString::number(rang)});
  valeurs.append({QStringLiteral("fid_recomp_pct"), pctT});
  valeurs.append({QStringLiteral("fid_recomp_min"), texteReelFid(*min)});
  valeurs.append({QStringLiteral("fid_recomp_devise"), devise});
  co_await enregistrer(valeurs, QStringLiteral("Barème de la récompense"), QStringLiteral("bareme"));
}

// Saves the value and its currency together, since an amount means nothing without the other.
QCoro::Task<> SectionFidelite::sauverValeurPoint() {
  const QString valeur = texte(QStringLiteral("fid_valeur_point")).trimmed();
  const QString devise = texte(QStringLiteral("fid_devise_point")).trimmed();
  lecteurNombre::ReglesMontant regles;
  // A point worth zero is refused, whereas the scheme's minimum accepts 0 as "every purchase
  // counts".
  regles.nonNul = true;
  QString refus;
  // The amount read serves as a check; the trimmed text is what gets saved.
  if (!erreurChamp::lireMontant(_champs.value(QStringLiteral("fid_valeur_point")),
                                QStringLiteral("1 point vaut"), regles, &refus))
    refus = lecteurNombre::refusAvecRaison(
        QStringLiteral("La valeur d'un point doit être un nombre positif."), refus);
  if (refus.isEmpty() && devise.isEmpty())
    refus = QStringLiteral("Indiquez la devise dans laquelle un point se compte.");
  if (!refus.isEmpty()) {
    noticeProfil::montrer(this, refus, Ton::Defaut, 4000);
    Q_EMIT termine(QStringLiteral("fid_valeur_point"));
    co_return;
  }
  ChampsFormulaire valeurs;
  valeurs.append({QStringLiteral("fid_valeur_point"), valeur});
  valeurs.append({QStringLiteral("fid_devise_point"), devise});
  co_await enregistrer(valeurs, QStringLiteral("Valeur du point"), QStringLiteral("fid_valeur_point"));
}

QCoro::Task<> SectionFidelite::sauverPlafondPct() {
  const QString t = texte(QStringLiteral("fid_plafond_pct")).trimmed();
  const std::optional<double> v = lecteurNombre::lire(t);
  // The emptiness test must come first, as in the scheme. 100 is accepted and lets points pay the
  // whole total; 0 is refused.
  if (!v || *v <= 0 || *v > 100) {
    noticeProfil::montrer(this, QStringLiteral("La part maximale doit être entre 1 et 100."), Ton::Defaut,
                          4000);
    Q_EMIT termine(QStringLiteral("fid_plafond_pct"));
    co_return;
  }
  ChampsFormulaire valeurs;
  valeurs.append({QStringLiteral("fid_plafond_pct"), t});
  co_await enregistrer(valeurs, QStringLiteral("Part maximale réglable en points"),
                       QStringLiteral("fid_plafond_pct"));
}

QCoro::Task<> SectionFidelite::sauverSeuilMini() {
  const QString t = texte(QStringLiteral("fid_seuil_mini")).trimmed();
  const std::optional<double> v = lecteurNombre::lire(t);
  // Unlike the cap, 0 is valid here: it means no threshold.
  if (!v || *v < 0) {
    noticeProfil::montrer(this, QStringLiteral("Le seuil doit être 0 ou un nombre positif."), Ton::Defaut,
                          4000);
    Q_EMIT termine(QStringLiteral("fid_seuil_mini"));
    co_return;
  }
  ChampsFormulaire valeurs;
  valeurs.append({QStringLiteral("fid_seuil_mini"), t});
  co_await enregistrer(valeurs, QStringLiteral("Seuil minimum pour payer en points"),
                       QStringLiteral("fid_seuil_mini"));
}

// Changes an option for the whole firm. The page shows the new state at once, then the answer
// either confirms it, keeps it on this device until the server can be reached, or refuses it and
// brings the old state back.
QCoro::Task<> SectionFidelite::basculerOption(QString option, bool on) {
  QPointer<SectionFidelite> self(this);
  const QString pref = OptionsTenant::prefActive(option);
  _r.interrupteurs.insert(pref, on);
  // Reads the value just stored, hence after the insert.
  montrerCartes();
  const bool recompense = option == QLatin1String("fidelite_recompense");
  // Taken before the wait and for the reward alone; it ends the success notice, and when empty
  // that notice asks for the scheme to be filled in.
  const QString regle = recompense ? FideliteRecompense::libelle() : QString();
  const int jeton = _jetons.prendre(option);
  const ResultatOption r = co_await OptionsTenant::activer(option, on);
  // Without the token, a late refusal of "on" could overturn the "off" clicked since. The widget
  // test comes first because _jetons goes away with it.
  if (!self || !_jetons.dernier(option, jeton)) co_return;
  if (r.refuse) {
    // Undoes the three things changed ahead of the answer: the stored value, the switch and the
    // cards. The cards come last because they are worked out from the stored value.
    _r.interrupteurs.insert(pref, !on);
    _interrupteurs.value(option)->setChecked(!on);
    montrerCartes();
    noticeProfil::avertirRefusOption(this, r.message);
  } else {
    const QString injoignable = QStringLiteral(
        "Réglage enregistré sur cet appareil (serveur injoignable : il repartira dès que la connexion "
        "revient).");
    QString texteAvis;
    // Neither refused nor accepted means the server wasn't reached: the change stands on this
    // device, and this notice comes before those that speak of the whole firm.
    if (!r.accepte)
      texteAvis = injoignable;
    else if (!recompense)
      texteAvis = on ? QStringLiteral(
                           "Fidélité parrainée activée pour toute l'entreprise. Les autres appareils "
                           "l'appliqueront dans la demi-heure, ou tout de suite s'ils se reconnectent.")
                     : QStringLiteral("Fidélité parrainée désactivée pour toute l'entreprise.");
    else if (!on)
      texteAvis = QStringLiteral("Récompense désactivée pour toute l'entreprise.");
    else if (regle.isEmpty())
      texteAvis = QStringLiteral(
          "Récompense activée. Réglez le barème juste en dessous : sans pourcentage, rien ne "
          "sera accordé.");
    else
      texteAvis = QStringLiteral("Récompense activée pour toute l'entreprise : ") + regle + QLatin1Char('.');
    noticeProfil::montrer(this, texteAvis, Ton::Defaut, recompense ? 6000 : noticeProfil::kDureeDefautMs);
  }
  // Reached after a refusal as well as a success, but not by an answer that a newer click has
  // overtaken.
  Q_EMIT termine(option);
}

// Gives the same number of points to the firm's products in one go. Runs start to finish in the
// click and reports through its notices, without termine().
void SectionFidelite::sauverPointsProduit() {
  QLineEdit* e = _champs.value(QStringLiteral("points_produit"));
  if (e->text().isEmpty()) {
    noticeProfil::montrer(this, QStringLiteral("Veuillez saisir le nombre de points"));
    return;
  }
  // Text that can't be read becomes 0, so "abc", "0" and "-5" meet the same refusal below.
  const qint64 points = lecteurNombre::lireEntier(e->text()).value_or(0);
  if (points <= 0) {
    noticeProfil::montrer(this, QStringLiteral("Le nombre de points doit être supérieur à 0"));
    return;
  }
  // Online only, the products would only look updated.
  const std::optional<QString> idm = noticeProfil::firmeTableLocale(this, kMessageInternetSeul);
  // Without a firm id nothing is written, and the field keeps its text.
  if (!idm) return;
  // This runs as a slot, and an exception must not escape into Qt's event loop; a failure becomes
  // a notice instead.
  try {
    const int n = pointsProduits::appliquer(points, *idm);
    noticeProfil::montrer(this, QString::number(n) + QStringLiteral(" produits mis à jour avec ") +
                                    QString::number(points) + QStringLiteral(" points"));
    // Cleared after a success alone; on an error the number stays in the field for another try.
    e->clear();
  } catch (const std::exception& ex) {
    noticeProfil::montrer(this, QStringLiteral("Erreur lors de la mise à jour: ") + texteErreur(ex));
  }
}
