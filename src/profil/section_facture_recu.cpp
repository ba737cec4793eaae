/*
 * Builds the invoice and receipt settings and saves them in three ways. Plain switches go straight
 * to the preferences, the two short texts wait for their save button, and the working currency,
 * the conversion to francs and the QR code go through services that are awaited. For these three,
 * the loaded settings change before the save, and a token per setting lets the latest request
 * alone report its result. The loaded settings are shared by reference and must outlive the
 * section.
 */
#include "profil/section_facture_recu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/conversion_fc_service.h"
#include "core/devise_defaut_service.h"
#include "core/devises_entreprise.h"
#include "core/erreur.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "fidelite/fidelite_reglages_service.h"
#include "profil/elements_reglage.h"
#include "profil/notice_profil.h"
#include "profil/reglages_profil.h"
#include "ui/bouton.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

namespace {
using noticeProfil::Ton;

// The text form in which the switches of this section are stored; the loaded settings hold the
// same value as a bool.
QString ouiNonFacture(bool on) { return on ? QStringLiteral("oui") : QStringLiteral("non"); }

// True for a currency other than FC and USD; choisirDeviseDefaut then adds its warning that
// conversions will stop. EUR gives true, USD gives false.
bool sansTauxFacture(const QString& code) {
  return code != QLatin1String("FC") && code != QLatin1String("USD");
}

// Builds a label, a field and its save button on one row. The field is returned and the button
// handed back through `bouton`, because the caller connects the two itself. The button takes the
// field's object name plus "_sauver", so names must stay distinct.
QLineEdit* champAvecSauvegardeFacture(QWidget* parent, QVBoxLayout* l, const QString& nom,
                                      const QString& libelle, const QString& texte, int max,
                                      QToolButton** bouton) {
  auto* t = new QLabel(libelle, parent);
  t->setProperty("role", "discret");
  l->addWidget(t);
  auto* ligne = new QHBoxLayout;
  auto* e = new QLineEdit(texte, parent);
  e->setObjectName(nom);
  e->setAccessibleName(libelle);
  // Also cuts a longer text already in the field, so a stored value above the limit is shown
  // shortened until it is saved again.
  e->setMaxLength(max);
  t->setBuddy(e);
  ligne->addWidget(e, 1);
  auto* b = bouton::outil(QStringLiteral("💾"), QStringLiteral("Enregistrer"), parent,
                          nom + QStringLiteral("_sauver"), "icone-accent");
  b->setAccessibleName(QStringLiteral("Enregistrer ") + libelle);
  ligne->addWidget(b);
  l->addLayout(ligne);
  *bouton = b;
  return e;
}
}  // namespace

const QStringList& SectionFactureRecu::devises() { return devisesEntreprise::toutes(); }

// Rows appear in the order in which they are built here. The boxes listen to clicked and the list
// to textActivated, which come from the user, so setting values from code triggers no save.
SectionFactureRecu::SectionFactureRecu(ReglagesProfil& reglages, QWidget* parent)
    : QWidget(parent), _r(reglages) {
  auto* l = disposition::colonne(this, {}, 12);
  using elementsReglage::ligneInterrupteur;

  auto* ordre = ligneInterrupteur(
      this, l, QStringLiteral("interrupteur_numero_ordre_facture"),
      QStringLiteral("Numéro d'ordre du jour sur la facture"),
      QStringLiteral("Imprime « N° Ord : 1 » pour la première facture de la journée, 2 pour la suivante. Le "
                     "client voit où il se situe dans la journée. Sur le ticket comme sur l'A4."),
      _r.oui(QStringLiteral("numero_ordre_facture")));
  // The notice follows the write, so it is not shown if the write throws.
  connect(ordre, &QCheckBox::clicked, this, [this](bool on) {
    basculerSimple(QStringLiteral("numero_ordre_facture"), on);
    noticeProfil::montrer(this, on ? QStringLiteral("Les factures porteront leur numéro d'ordre du jour, "
                                                    "ticket et A4.")
                                   : QStringLiteral("Le numéro d'ordre n'apparaîtra plus sur les factures."));
  });

  auto* titreDevise = libelle::simple(QStringLiteral("💵  Devise de travail"), this, "discret");
  l->addWidget(titreDevise);
  _devise = new QComboBox(this);
  _devise->setObjectName(QStringLiteral("choixDeviseTravail"));
  _devise->setAccessibleName(QStringLiteral("Devise de travail"));
  _devise->addItems(devises());
  // Leaves the selection as it is when the stored currency is not in the list.
  _devise->setCurrentText(_r.deviseTravail);
  titreDevise->setBuddy(_devise);
  l->addWidget(_devise);
  l->addWidget(elementsReglage::aide(
      this, QStringLiteral("La monnaie dans laquelle cette succursale compte : dettes des clients, total "
                           "mensuel de la facture, sens de la conversion. Les montants déjà enregistrés ne "
                           "sont pas reconvertis.")));
  // By the time this runs the list already shows the new currency. It is put back, and
  // choisirDeviseDefaut selects the new one after a yes; a refusal therefore needs no undoing.
  connect(_devise, &QComboBox::textActivated, this, [this](const QString& code) {
    // The list keeps showing the working currency until the change is confirmed.
    _devise->setCurrentText(_r.deviseTravail);
    lancerTache(choisirDeviseDefaut(code), QStringLiteral("Devise de travail"));
  });

  _convertir = ligneInterrupteur(
      this, l, QStringLiteral("interrupteur_convertir_enfc"),
      QStringLiteral("Convertir en francs sur la facture"),
      QStringLiteral(
          "Quand tous les articles sont en dollars, la facture et le reçu sont libellés en francs au "
          "taux de l'entreprise, avec le rappel « Soit USD ». Un panier en francs, ou qui mélange "
          "les deux monnaies, ne change pas. La facture pro forma, elle, applique le taux dans tous "
          "les cas : à n'allumer que si vos prix sont en dollars."),
      _r.convertirEnFc);
  // Unlike the currency, this box keeps its new position at once, since no confirmation is asked.
  connect(_convertir, &QCheckBox::clicked, this, [this](bool on) {
    lancerTache(basculerConvertirEnFc(on), QStringLiteral("Conversion en francs"));
  });

  struct Simple {
    const char* cle;
    const char* titre;
  };
  const Simple simples1[] = {
      {"tot_ca", "Afficher le total mensuel du client sur la facture : "},
      {"qte_dans_proforma", "Afficher Quantité dans les factures pro forma : "},
      {"aligner_entete_pied_gauche",
       "Aligner le bloc d'en bas d'Entête et pied de page de la facture à gauche ?  "},
      {"reservation_facture", "Activer la réservation des factures"},
      {"ne_pas_afficher_total_converti_sur_facture", "Ne pas afficher le total converti sur la facture"}};
  // Makes a switch whose object name and stored value both derive from one key: "tot_ca" gives
  // "interrupteur_tot_ca". Titles are read as UTF-8 for their accents, whereas keys are plain
  // ASCII.
  auto simple = [&](const Simple& s) {
    const QString cle = QLatin1String(s.cle);
    auto* c = ligneInterrupteur(this, l, QStringLiteral("interrupteur_") + cle, QString::fromUtf8(s.titre),
                                {}, _r.oui(cle));
    // The key is captured as a QString copy: `s` may be a temporary, as in the calls with a braced
    // list below.
    connect(c, &QCheckBox::clicked, this, [this, cle](bool on) { basculerSimple(cle, on); });
    return c;
  };
  for (const Simple& s : simples1) simple(s);

  _qr =
      ligneInterrupteur(this, l, QStringLiteral("interrupteur_afficher_qrcode"),
                        QStringLiteral("Générer et afficher le QRCode sur chaque facture ou reçu imprimé ?"),
                        {}, _r.oui(QStringLiteral("afficher_qrcode")));
  // Kept apart from the plain switches because its value is saved through FideliteReglagesService,
  // which has to be awaited.
  connect(_qr, &QCheckBox::clicked, this,
          [this](bool on) { lancerTache(basculerQrCode(on), QStringLiteral("QR code des factures")); });

  simple({"afficher_logo", "Ne pas afficher le logo sur la facture ou reçu"});
  auto* perso = simple({"personaliser_facture", "Personnaliser le nom et numéro de la facture"});

  QVBoxLayout* lc = nullptr;
  // The card is the parent of the labels, fields and buttons placed in it, so hiding it hides them
  // all.
  _cartePerso = elementsReglage::carte(this, &lc, QStringLiteral("Personnaliser les éléments de facture"));
  _cartePerso->setObjectName(QStringLiteral("cartePersonnaliserFacture"));
  QToolButton* sauverInitial = nullptr;
  QToolButton* sauverMention = nullptr;
  auto* initial =
      champAvecSauvegardeFacture(_cartePerso, lc, QStringLiteral("champ_valeur_initial_facture"),
                                 QStringLiteral("Initial de la facture"),
                                 _r.texte(QStringLiteral("valeur_initial_facture")), 4, &sauverInitial);
  auto* mention = champAvecSauvegardeFacture(
      _cartePerso, lc, QStringLiteral("champ_mention_facture_personalise"), QStringLiteral("Mention facture"),
      _r.texte(QStringLiteral("mention_facture_personalise")), 25, &sauverMention);
  // The limit passed here must match the one given to the field above, 4 for this text and 25 for
  // the next.
  connect(sauverInitial, &QToolButton::clicked, this, [this, initial] {
    sauverTexte(initial, QStringLiteral("valeur_initial_facture"), 4,
                QStringLiteral("Valeur initiale sauvegardée: "));
  });
  connect(sauverMention, &QToolButton::clicked, this, [this, mention] {
    sauverTexte(mention, QStringLiteral("mention_facture_personalise"), 25,
                QStringLiteral("Mention facture sauvegardée: "));
  });
  l->addWidget(_cartePerso);
  // Sets the starting state from the loaded settings; the connection below then follows the clicks
  // on the switch. Hiding the card does not erase the two texts.
  _cartePerso->setVisible(_r.oui(QStringLiteral("personaliser_facture")));
  connect(perso, &QCheckBox::clicked, _cartePerso, &QWidget::setVisible);
}

// The write comes before the loaded settings, so a write that throws leaves them at the old value.
void SectionFactureRecu::basculerSimple(const QString& cle, bool on) {
  PreferencesStore::instance().setString(cle, ouiNonFacture(on));
  _r.interrupteurs.insert(cle, on);
}

// Confirms, applies on screen, then saves. The code is taken by value so that it survives the
// waits. When the save fails the new currency stays selected and the notice changes its tone and
// text; nothing is rolled back.
QCoro::Task<> SectionFactureRecu::choisirDeviseDefaut(QString code) {
  QPointer<SectionFactureRecu> self(this);
  // Picking the current currency again ends here, without a dialog or a save.
  if (code.isEmpty() || code == _r.deviseTravail) co_return;
  QList<elementsReglage::Ligne> lignes{
      {QStringLiteral("De ") + _r.deviseTravail + QStringLiteral(" vers ") + code + QLatin1Char('.'), true},
      {QStringLiteral("Les montants déjà enregistrés ne sont pas reconvertis : les dettes des clients, les "
                      "ventes passées et les caisses gardent leurs chiffres.")},
      {QStringLiteral(
          "Ce choix décide de la monnaie dans laquelle les prochaines dettes seront comptées, celle "
          "du total mensuel sur la facture, et le sens de la conversion.")}};
  if (sansTauxFacture(code))
    lignes.append(
        {QStringLiteral("L'application ne connaît pas de taux pour ") + code +
             QStringLiteral(" : les conversions et les lignes d'équivalence ne s'imprimeront plus."),
         false, true});
  const bool oui = co_await elementsReglage::confirmer(
      this, QStringLiteral("dialogueDeviseTravail"), QStringLiteral("Changer la devise de travail ?"), lignes,
      QStringLiteral("Annuler"), QStringLiteral("Changer"));
  // The wait for the answer may outlast the section or its display; a yes given after that changes
  // nothing.
  if (!oui || !self || !isVisible()) co_return;
  _r.deviseTravail = code;
  _devise->setCurrentText(code);
  // Taken before the wait so that overlapping saves can be told apart. If the user goes from USD
  // to FC and then to EUR before the first save returns, the FC request finds that its token is no
  // longer the latest and ends in silence, leaving EUR to report.
  const int jeton = _jetons.prendre(QStringLiteral("devise"));
  const bool ok = co_await DeviseDefautService::enregistrer(code);
  if (!self || !_jetons.dernier(QStringLiteral("devise"), jeton)) co_return;
  noticeProfil::montrer(this, DeviseDefautService::message(ok, code), ok ? Ton::Succes : Ton::Attention,
                        7000);
  // Sent for the latest request whether its save succeeded or not.
  Q_EMIT enregistre(QStringLiteral("devise"));
}

// The loaded setting takes the new value before the save and keeps it if the save fails; the
// notice then tells of the failure. The token keeps a quick on and off from showing two notices,
// possibly in the wrong order.
QCoro::Task<> SectionFactureRecu::basculerConvertirEnFc(bool on) {
  QPointer<SectionFactureRecu> self(this);
  _r.convertirEnFc = on;
  const int jeton = _jetons.prendre(QStringLiteral("convertir_enfc"));
  const bool ok = co_await ConversionFcService::enregistrer(on);
  if (!self || !_jetons.dernier(QStringLiteral("convertir_enfc"), jeton)) co_return;
  noticeProfil::montrer(this, ConversionFcService::message(ok, on), ok ? Ton::Succes : Ton::Attention, 6000);
  Q_EMIT enregistre(QStringLiteral("convertir_enfc"));
}

// Same path as the conversion switch, with its own token key, so a save of one does not silence
// the notice of the other.
QCoro::Task<> SectionFactureRecu::basculerQrCode(bool on) {
  QPointer<SectionFactureRecu> self(this);
  _r.interrupteurs.insert(QStringLiteral("afficher_qrcode"), on);
  const int jeton = _jetons.prendre(QStringLiteral("afficher_qrcode"));
  ChampsFormulaire valeurs;
  // The service takes a list of named values, so the single switch is wrapped in a list of one, as
  // "oui" or "non".
  valeurs.append({QStringLiteral("afficher_qrcode"), ouiNonFacture(on)});
  const bool ok = co_await FideliteReglagesService::enregistrer(valeurs);
  if (!self || !_jetons.dernier(QStringLiteral("afficher_qrcode"), jeton)) co_return;
  const QString libelle =
      on ? QStringLiteral("QR sur la facture activé") : QStringLiteral("QR sur la facture retiré");
  noticeProfil::montrer(this, FideliteReglagesService::message(ok, libelle),
                        ok ? Ton::Succes : Ton::Attention, 5000);
  Q_EMIT enregistre(QStringLiteral("afficher_qrcode"));
}

// The limit is tested after trimming, so outer spaces do not count: with a limit of 4, " AB " is
// stored as "AB". The field keeps what was typed, spaces included. An empty text passes and
// replaces the stored one.
void SectionFactureRecu::sauverTexte(QLineEdit* champ, const QString& cle, int max, const QString& succes) {
  const QString texte = champ->text().trimmed();
  if (texte.size() > max) {
    noticeProfil::montrer(
        this, QStringLiteral("Maximum ") + QString::number(max) + QStringLiteral(" caractères autorisés"));
    return;
  }
  try {
    // If the write throws, the loaded settings keep the old text and the error notice replaces the
    // success one.
    PreferencesStore::instance().setString(cle, texte);
    _r.textes.insert(cle, texte);
    noticeProfil::montrer(this, succes + texte, Ton::Succes);
  } catch (const std::exception& e) {
    noticeProfil::montrer(this, QStringLiteral("Erreur lors de la sauvegarde: ") + texteErreur(e),
                          Ton::Erreur);
  }
}
