/*
 * Loads one credit invoice through the credit service, draws it as cards and turns the same data
 * into a PDF. _load() gathers its reads in locals and copies them to the members once they have
 * succeeded; montrer() then rebuilds the content from those members, and document() copies them
 * for the totals and the paper, so both show the same figures. _retirer() sends an article back
 * and reloads instead of adjusting amounts here. The coroutines can outlive the widget, so they
 * hold a QPointer and test it after waiting, before they use the members again.
 */
#include "clients/credit_facture_detail_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "clients/credit_documents.h"
#include "clients/ecran_credit.h"
#include "clients/elements_credit.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/lecteur_nombre.h"
#include "core/montants.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "impression/rapport_genere.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/police.h"
#include "ui/suivi_reception.h"
#include "ui/surface.h"

namespace ec = elementsCredit;

namespace creditFactureDetailScreen {
namespace {

// The name becomes the Qt object name and is read as Latin-1, so keep it to plain ASCII. Without
// one the card stays unnamed.
QFrame* nouvelleCarte(QWidget* parent, const char* nom = nullptr) {
  auto* c = carte::cadre(parent);
  if (nom) c->setObjectName(QString::fromLatin1(nom));
  return c;
}
}  // namespace
}  // namespace creditFactureDetailScreen

// The banner and the page stack are built before _load() is called at the end: a QCoro task runs
// at once up to its first suspension, and _load() touches both widgets in that stretch.
CreditFactureDetailScreen::CreditFactureDetailScreen(const QVariantMap& args, QWidget* parent)
    : QWidget(parent),
      _facture(args.value(QStringLiteral("facture")).toString()),
      _client(args.value(QStringLiteral("client")).toString()),
      _admin(args.value(QStringLiteral("administrateur")).toBool()) {
  setObjectName(QStringLiteral("CreditFactureDetailScreen"));
  auto* racine = disposition::colonne(this, {}, 0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(ec::barre(this, QStringLiteral("Facture ") + _facture, &droite));

  auto* imprimer =
      bouton::outil(QStringLiteral("🖨"), QStringLiteral("Imprimer"), this, QStringLiteral("menuImprimer"));
  imprimer->setAccessibleName(QStringLiteral("Imprimer"));
  // A click opens the menu directly, because the button has no action of its own: the user has to
  // pick a format.
  imprimer->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(imprimer);
  menu->addAction(QStringLiteral("Reçu thermique"), this,
                  [this] { lancerTache(_exporter(true), QStringLiteral("Facture à crédit")); })
      ->setObjectName(QStringLiteral("exporterThermique"));
  menu->addAction(QStringLiteral("Facture A4"), this,
                  [this] { lancerTache(_exporter(false), QStringLiteral("Facture à crédit")); })
      ->setObjectName(QStringLiteral("exporterA4"));
  imprimer->setMenu(menu);
  droite->addWidget(imprimer);

  const ec::BandeauErreur bandeau = ec::bandeauErreur(this);
  _bandeauErreur = bandeau.cadre;
  _texteErreur = bandeau.texte;
  connect(bandeau.reessayer, &QPushButton::clicked, this,
          [this] { lancerTache(_load(), QStringLiteral("Facture à crédit")); });
  racine->addWidget(_bandeauErreur);

  // The stack's indexes are used as fixed states below: 0 while loading, 1 for the content, 2 when
  // loading failed and there is nothing to show yet.
  _pile = ec::pileChargement(this, &_conteneur, 16);
  racine->addWidget(_pile, 1);

  clavier::premierFocus(this, imprimer);
  clavier::actionPrincipale(this, [imprimer] { imprimer->showMenu(); });
  clavier::retour(this);
  lancerTache(_load(), QStringLiteral("Facture à crédit"));
  // The callback goes through _load() too, so a refresh that overlaps a running load is settled by
  // the same generation count.
  suiviReception::suivre(this, {QStringLiteral("ventes"), QStringLiteral("journaliers")},
                         [this] { return _load(); });
}

CreditFactureDetailScreen::~CreditFactureDetailScreen() = default;

QCoro::Task<> CreditFactureDetailScreen::_load() {
  QPointer<CreditFactureDetailScreen> self(this);
  // Lets the latest load win. If load 1 is still waiting when load 2 starts, the counter is 2;
  // load 1 then finds 1 != 2 and leaves without touching the members or the screen.
  const int generation = ++_generation;
  _chargement = true;
  _bandeauErreur->hide();
  // The loading page is for the first load. Later ones keep the present content in view while they
  // wait.
  if (!_charge) _pile->setCurrentIndex(0);
  Rows articles;
  Rows factures;
  Row paiements;
  std::optional<Row> soldee;
  try {
    articles = co_await _credit.articlesFacture(_facture);
    if (!self) co_return;
    factures = co_await _credit.facturesNonSoldees(_client);
    if (!self) co_return;
    paiements = co_await _credit.paiementsFacture(_client, _facture);
    if (!self) co_return;
    soldee.reset();
    // The invoice counts as open when it is among the client's unpaid ones. The extra request for
    // its summary is made when it is not, so an open invoice costs three reads and a settled one
    // four.
    bool ouverte = false;
    for (const Row& f : std::as_const(factures))
      ouverte = ouverte || enTexte::champ(f, "facture") == _facture;
    // A settled invoice may hold more than it now costs (a line taken back): its own figures say so.
    if (!ouverte) soldee = co_await _credit.resumeFacture(_client, _facture);
  } catch (const std::exception& e) {
    // A failure of an outdated load is dropped silently: the newer load will report its own result
    // and emit the signal.
    if (!self || generation != _generation) co_return;
    // What was shown stays; nothing of a partial load replaces it.
    _chargement = false;
    _erreur = texteErreur(e);
    _texteErreur->setText(_erreur);
    _bandeauErreur->show();
    _pile->setCurrentIndex(_charge ? 1 : 2);
    // Also emitted on failure, so a listener must look at erreur() to tell the two outcomes apart.
    Q_EMIT charge();
    co_return;
  }
  if (!self || generation != _generation) co_return;
  // Lines cancelled from the payment journal count nowhere: taking them back would change nothing.
  _articles.clear();
  for (const Row& a : std::as_const(articles))
    if (enTexte::champ(a, "status") != QLatin1String("1")) _articles << a;
  // An empty _ligne is what marks the invoice as settled, for soldee() and for the badge. It must
  // be reset first, or an invoice paid since the last load would keep its old row.
  _ligne.reset();
  for (const Row& f : std::as_const(factures))
    if (enTexte::champ(f, "facture") == _facture) _ligne = f;
  _soldee = soldee;
  _paiements = paiements.value(QStringLiteral("lignes")).toList();
  // A total that is missing or cannot be read counts as 0 and does not fail the load.
  _totalEncaisse = lecteurNombre::valeur(paiements.value(QStringLiteral("total"))).value_or(0);
  _horsFacture = lecteurNombre::valeur(paiements.value(QStringLiteral("hors_facture"))).value_or(0);
  const QString pivot = paiements.value(QStringLiteral("pivot")).toString();
  _pivot = pivot.isEmpty() ? QStringLiteral("FC") : pivot;
  _erreur.clear();
  _chargement = false;
  _charge = true;
  // Draws before the signal goes out, so that a listener finds the widgets of the new state.
  montrer();
  Q_EMIT charge();
}

// Gives an independent copy of the loaded state, with the heading fields filled anew at each call.
// montrer() uses it as well, just to compute the totals.
FactureCreditDoc CreditFactureDetailScreen::document() const {
  FactureCreditDoc d;
  ecranCredit::enteteDocument(d.entreprise, d.succursale, d.agent, d.edition);
  d.facture = _facture;
  d.client = _client;
  d.articles = _articles;
  d.ligne = _ligne;
  d.soldee = _soldee;
  d.paiements = _paiements;
  d.totalEncaisse = _totalEncaisse;
  d.horsFacture = _horsFacture;
  d.pivot = _pivot;
  return d;
}

// Rebuilds everything instead of updating labels. The new content is filled first, then put in
// _conteneur and brought forward at the end, which also leaves the loading or error page.
void CreditFactureDetailScreen::montrer() {
  QVBoxLayout* l = ecranCredit::renouvelerContenu(_conteneur, _contenu);

  double total = 0, paye = 0, reste = 0;
  document().totaux(total, paye, reste);
  // An open invoice is shown in the currency of its own summary. Once settled that row is gone,
  // and the pivot is used.
  const QString devise = _ligne ? enTexte::champ(*_ligne, "devise") : _pivot;
  auto* entete = surface::cadre(_contenu, "panneau", QStringLiteral("enteteFacture"));
  auto* le = disposition::colonne(entete, {16, 12, 16, 12});
  auto* ligneNom = new QHBoxLayout;
  auto* nom = libelle::simple(_client, entete, "sous-titre");
  ligneNom->addWidget(nom);
  // The badge follows the absence of an unpaid row, not a rest of 0.
  if (!_ligne) {
    auto* badge = surface::cadre(entete, "etat", QStringLiteral("badgeSoldee"));
    badge->setProperty("genre", "succes");
    auto* lb = disposition::ligne(badge, {8, 2, 8, 2});
    auto* t = libelle::simple(QStringLiteral("Soldée"), badge, "etat-texte");
    t->setProperty("genre", "succes");
    lb->addWidget(t);
    ligneNom->addWidget(badge);
  }
  ligneNom->addStretch(1);
  le->addLayout(ligneNom);
  auto montant = [&](double v) { return montants::formatMontant(v, devise); };
  auto* totaux = new QHBoxLayout;
  auto* lt = libelle::simple(QStringLiteral("Total : ") + montant(total), entete);
  lt->setObjectName(QStringLiteral("totalFacture"));
  auto* lp = libelle::simple(QStringLiteral("Payé : ") + montant(paye), entete);
  lp->setObjectName(QStringLiteral("payeFacture"));
  // The sign is tested in centimes so that a tiny remainder of floating-point arithmetic does not
  // turn the label red.
  auto* lr = libelle::simple(QStringLiteral("Reste : ") + montant(reste), entete,
                             montants::centimes(reste) > 0 ? "erreur" : "succes");
  lr->setObjectName(QStringLiteral("resteFacture"));
  police::gras(lr);
  totaux->setSpacing(18);
  totaux->addWidget(lt);
  totaux->addWidget(lp);
  totaux->addWidget(lr);
  const double aRendre = document().aRendre();
  if (montants::centimes(aRendre) > 0) {
    auto* la =
        libelle::simple(QStringLiteral("À rembourser au client : ") + montant(aRendre), entete, "attention");
    la->setObjectName(QStringLiteral("aRendreFacture"));
    totaux->addWidget(la);
  }
  totaux->addStretch(1);
  le->addLayout(totaux);
  l->addWidget(entete);

  l->addWidget(libelle::simple(QStringLiteral("Articles"), _contenu, "sous-titre"));
  for (const Row& a : std::as_const(_articles)) l->addWidget(carteArticle(a));
  // The same flag decides here and in carteArticle(): an administrator gets the buttons, anyone
  // else this note. It comes from the page arguments and is not read again on reload.
  if (!_admin) {
    auto* note = libelle::simple(QStringLiteral("Seul un Administrateur peut retirer un article."), _contenu,
                                 "discret");
    note->setObjectName(QStringLiteral("noteAdministrateur"));
    QFont f = note->font();
    f.setItalic(true);
    note->setFont(f);
    l->addWidget(note);
  }
  sectionPaiements(l, _contenu);
  l->addStretch(1);
  _conteneur->addWidget(_contenu);
  _pile->setCurrentIndex(1);
}

QWidget* CreditFactureDetailScreen::carteArticle(const Row& a) {
  auto* c = creditFactureDetailScreen::nouvelleCarte(_contenu, "carteArticle");
  auto* l = disposition::ligne(c, {12, 8, 8, 8});
  auto* textes = disposition::colonne(2);
  textes->addWidget(libelle::simple(enTexte::champ(a, "produit"), c));
  // Reads as quantity × unit price = total, for instance 3 × 2 = 6. The total is the stored
  // tot_pv, not a product computed here, so it can differ from what the two factors give.
  auto* sous =
      libelle::simple(montants::formatQuantiteFr(lecteurNombre::champ(a, "qte")) + QStringLiteral(" × ") +
                          montants::formatFr(lecteurNombre::champ(a, "pv"), 2) + QStringLiteral(" = ") +
                          montants::formatChamp(a, "tot_pv"),
                      c, "discret");
  sous->setObjectName(QStringLiteral("detailArticle"));
  textes->addWidget(sous);
  l->addLayout(textes, 1);
  if (_admin) {
    auto* retirer = bouton::outil(QStringLiteral("⊖"), QStringLiteral("Retirer (retour stock)"), c,
                                  QStringLiteral("retirerArticle"), "icone");
    retirer->setAccessibleName(QStringLiteral("Retirer (retour stock)"));
    // The row is captured by value, because a reload replaces _articles. _retirer() takes it by
    // value as well, which keeps it alive in the coroutine after this handler returns.
    connect(retirer, &QToolButton::clicked, this,
            [this, a] { lancerTache(_retirer(a), QStringLiteral("Retour d'article")); });
    l->addWidget(retirer);
  }
  return c;
}

void CreditFactureDetailScreen::sectionPaiements(QVBoxLayout* l, QWidget* parent) {
  // Cancelled payments are left out of the count but keep their card: three payments, one of them
  // cancelled, give "2 versement(s)" above three cards.
  int valides = 0;
  for (const QVariant& v : std::as_const(_paiements))
    if (!v.toMap().value(QStringLiteral("annule")).toBool()) ++valides;
  auto* titre = new QHBoxLayout;
  titre->addWidget(libelle::simple(QStringLiteral("Paiements effectués"), parent, "sous-titre"));
  titre->addStretch(1);
  auto* nombre =
      libelle::simple(QString::number(valides) + QStringLiteral(" versement(s)"), parent, "discret");
  nombre->setObjectName(QStringLiteral("nombreVersements"));
  titre->addWidget(nombre);
  l->addLayout(titre);
  // Tests the whole list, so an invoice whose payments were all cancelled shows their cards and
  // not this notice.
  if (_paiements.isEmpty()) {
    auto* c = creditFactureDetailScreen::nouvelleCarte(parent, "aucunPaiement");
    auto* lc = disposition::ligne(c, {12, 10, 12, 10});
    lc->addWidget(libelle::simple(QStringLiteral("ⓘ"), c, "accent"));
    auto* textes = new QVBoxLayout;
    textes->addWidget(libelle::simple(QStringLiteral("Aucun paiement enregistré pour cette facture."), c));
    textes->addWidget(libelle::simple(
        QStringLiteral("Les encaissements apparaissent ici dès qu'ils sont saisis."), c, "discret"));
    lc->addLayout(textes, 1);
    l->addWidget(c);
  }
  for (const QVariant& v : std::as_const(_paiements)) {
    const Row p = v.toMap();
    const bool annule = p.value(QStringLiteral("annule")).toBool();
    QString devise = enTexte::champ(p, "devise");
    // A payment without a currency is taken to be in the pivot, so it gets no conversion line
    // below.
    if (devise.isEmpty()) devise = _pivot;
    auto* c = creditFactureDetailScreen::nouvelleCarte(parent, annule ? "paiementAnnule" : "paiement");
    auto* lc = disposition::ligne(c, {12, 8, 12, 8});
    auto* icone =
        libelle::simple(annule ? QStringLiteral("⊘") : QStringLiteral("💵"), c, annule ? "discret" : "succes");
    lc->addWidget(icone);
    auto* textes = disposition::colonne(2);
    auto* montant = libelle::simple(montants::formatMontant(lecteurNombre::champ(p, "montant"), devise), c,
                                    annule ? "discret" : nullptr);
    montant->setObjectName(QStringLiteral("montantPaiement"));
    QFont f = montant->font();
    f.setWeight(QFont::DemiBold);
    f.setStrikeOut(annule);
    montant->setFont(f);
    textes->addWidget(montant);
    // The mode and the user are added when they are not blank, so the joined text has no dangling
    // separator.
    QStringList sous{
        formatsDate::momentLisible(p.value(QStringLiteral("date_operation")), formatsDate::kMomentA)};
    if (const QString m = enTexte::champ(p, "mode_paiement").trimmed(); !m.isEmpty()) sous << m;
    if (const QString u = enTexte::champ(p, "user").trimmed(); !u.isEmpty())
      sous << QStringLiteral("par ") + u;
    textes->addWidget(libelle::simple(sous.join(QStringLiteral(" · ")), c, "discret"));
    // The comparison ignores case: "usd" against a pivot "USD" is the same currency and needs no
    // conversion. A cancelled payment gets none either.
    if (!annule && devise.toUpper() != _pivot.toUpper()) {
      auto* soit = libelle::simple(QStringLiteral("soit ") +
                                       montants::formatFr(lecteurNombre::champ(p, "montant_pivot"), 2) +
                                       QLatin1Char(' ') + _pivot + QStringLiteral(" au taux courant"),
                                   c, "petit");
      soit->setObjectName(QStringLiteral("conversionPaiement"));
      textes->addWidget(soit);
    }
    lc->addLayout(textes, 1);
    if (annule) lc->addWidget(libelle::simple(QStringLiteral("Annulé"), c, "discret"));
    l->addWidget(c);
  }
  // The sum comes from the service, in the pivot. It is not added up from the cards, which may be
  // in several currencies and include cancelled payments.
  if (!_paiements.isEmpty()) {
    auto* total = new QHBoxLayout;
    auto* lt = libelle::simple(QStringLiteral("Total encaissé"), parent);
    police::gras(lt);
    total->addWidget(lt);
    total->addStretch(1);
    auto* v = libelle::simple(montants::formatFr(_totalEncaisse, 2) + QLatin1Char(' ') + _pivot, parent,
                              "sous-titre");
    v->setObjectName(QStringLiteral("totalEncaisse"));
    total->addWidget(v);
    l->addLayout(total);
  }
  // Money paid on the older debt is mentioned apart, so that nobody looks for it in the total
  // above.
  if (montants::centimes(_horsFacture) > 0) {
    auto* note =
        libelle::simple(QStringLiteral("Ce client a par ailleurs ") + montants::formatFr(_horsFacture, 2) +
                            QLatin1Char(' ') + _pivot +
                            QStringLiteral(" versés sur sa dette antérieure, qui n'est pas rattachée à une "
                                           "facture. Ce montant ne figure pas ci-dessus."),
                        parent, "discret");
    note->setObjectName(QStringLiteral("noteHorsFacture"));
    note->setWordWrap(true);
    l->addWidget(note);
  }
}

// Asks for confirmation, then has the service take the article back. The row is a parameter by
// value since it is completed below and must survive the waits.
QCoro::Task<> CreditFactureDetailScreen::_retirer(Row article) {
  QPointer<CreditFactureDetailScreen> self(this);
  const double qte = lecteurNombre::valeur(article.value(QStringLiteral("qte"))).value_or(0);
  // Whole quantities get a decimal: 2 gives "2" and then "2.0", while 2.5 stays as it is. A text
  // with an exponent, such as 1e+20, is left alone, as ".0" after it would make no number.
  QString qteTexte = QString::number(qte, 'g', 15);
  if (!qteTexte.contains(QLatin1Char('.')) && !qteTexte.contains(QLatin1Char('e')))
    qteTexte += QStringLiteral(".0");
  auto* boite =
      new QMessageBox(QMessageBox::Question, QStringLiteral("Retirer l'article"),
                      QStringLiteral("Retirer « ") + enTexte::champ(article, "produit") +
                          QStringLiteral(" » (qté ") + qteTexte +
                          QStringLiteral(") de la facture ?\n\nLa quantité est remise en stock et le dû est "
                                         "recalculé."),
                      QMessageBox::NoButton, this);
  boite->setObjectName(QStringLiteral("confirmerRetrait"));
  boite->setTextFormat(Qt::PlainText);
  boite->addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole)
      ->setObjectName(QStringLiteral("annuler"));
  auto* oui = boite->addButton(QStringLiteral("Retirer"), QMessageBox::AcceptRole);
  oui->setObjectName(QStringLiteral("confirmer"));
  oui->setProperty("role", "danger");
  // The box closes before the button's own handlers run: the answer is read from it afterwards.
  auto accepte = std::make_shared<bool>(false);
  // The coroutine waits for this object to die. Being a child of the box, it also goes when the
  // screen destroys the box, so the wait ends in that case too.
  QPointer<QObject> jeton = new QObject(boite);
  // The answer must be stored before the token is deleted, since that deletion ends the wait. The
  // flag is shared because the coroutine reads it when the box may already be gone. The box itself
  // is deleted later: this runs inside its own signal.
  connect(boite, &QMessageBox::finished, boite, [boite, oui, accepte, jeton] {
    *accepte = boite->clickedButton() == oui;
    delete jeton.data();
    boite->deleteLater();
  });
  // open() returns at once, unlike exec(), so no nested event loop runs while the question is on
  // screen.
  boite->open();
  co_await attendreTantQueVit(jeton, std::chrono::milliseconds(-1));
  if (!self || !*accepte) co_return;
  // The invoice and the client are written into the row from the page's own values before it goes
  // to the service.
  article[QStringLiteral("facture")] = _facture;
  article[QStringLiteral("client")] = _client;
  _chargement = true;
  _pile->setCurrentIndex(0);
  try {
    co_await _credit.retirerArticle(article);
  } catch (const std::exception& e) {
    if (!self) co_return;
    _erreur = texteErreur(e);
    _texteErreur->setText(_erreur);
    _bandeauErreur->show();
  }
  if (!self) co_return;
  // Reloads after success and failure alike, so the figures come from the service again and the
  // loading page set above is left.
  co_await _load();
}

// Makes the PDF and its working file before asking what to do with them. Each choice then uses
// those same bytes or that file, and dernierExport() is set even when the dialog is dismissed.
QCoro::Task<> CreditFactureDetailScreen::_exporter(bool thermique) {
  QPointer<CreditFactureDetailScreen> self(this);
  const QString prefixe =
      thermique ? QStringLiteral("facture_credit_thermique") : QStringLiteral("facture_credit_a4");
  QByteArray pdf;
  try {
    pdf = pdfFactureCredit(document(), thermique);
  } catch (const std::exception& e) {
    _texteErreur->setText(texteErreur(e));
    _bandeauErreur->show();
    co_return;
  }
  const QString chemin = rapportGenere::ecrireCopieTravail(pdf, prefixe);
  // An empty path is how the writer reports failure; there is no exception to catch here.
  if (chemin.isEmpty()) {
    _texteErreur->setText(QStringLiteral("Le document n'a pas pu être écrit."));
    _bandeauErreur->show();
    co_return;
  }
  _dernierExport = chemin;
  if (!isVisible()) co_return;
  // The number returned is matched by position with the actions of actionsDocument(true): 0
  // prints, 1 opens, 2 shares, 3 saves. The debt receipt uses another order, so the two switches
  // are not interchangeable.
  const int choix = co_await ec::choisir(
      this, QStringLiteral("dialogueExportFacture"),
      thermique ? QStringLiteral("Reçu thermique") : QStringLiteral("Facture A4"), ec::actionsDocument(true));
  if (!self) co_return;
  switch (choix) {
    case 0: {
      OptionsImpression o;
      o.nom = prefixe;
      // The bytes are already laid out, so the format given to the printer has to be the one they
      // were made for: the shared roll width or A4.
      o.format = thermique ? FormatPdf::rouleau(largeurRouleauCredit(), 6) : FormatPdf::a4();
      try {
        co_await ImpressionRoutee::layoutPdf(
            constructeurPdfCredit(pdf), thermique ? UsageImpression::recu : UsageImpression::document, o);
      } catch (const std::exception& e) {
        qWarning().noquote() << QStringLiteral("Impression facture crédit: ") + texteErreur(e);
      }
      break;
    }
    case 1:
      ec::ouvrirLecteur(this, chemin);
      break;
    case 2:
      ec::partager(this, chemin, prefixe);
      break;
    case 3: {
      const QString copie = ec::sauvegarder(pdf, prefixe);
      // An empty path means no copy was saved, so there is nothing to open. The reader also needs
      // a screen that still exists and is visible.
      if (!copie.isEmpty() && self && isVisible()) ec::ouvrirLecteur(this, copie);
      break;
    }
    default:
      break;
  }
}
