/*
 * Lets the user pick a kind, a currency and a product, then builds the members' report and offers
 * it for saving, viewing or sharing. Two loads started by the constructor fill the currency and
 * product lists; a main button opens the currency sheet, a choice there opens the product sheet,
 * and a choice there runs _generateReport. The loads and the report each read a preference to
 * choose between the server and the local database. After a wait they go through a QPointer, since
 * the screen may be gone by then.
 */
#include "secteurs/cooperative/recouvrement_membres_screen.h"

#include <QDebug>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/entete_entreprise.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "core/termes_secteur.h"
#include "impression/rapport_genere.h"
#include "secteurs/cooperative/rapport_recouvrement.h"
#include "secteurs/cooperative/rapport_recouvrement_pdf.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/bouton.h"
#include "ui/carte.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"
#include "ui/suivi_reception.h"
#include "ui/voile.h"

namespace recouvrementMembresScreen {
namespace {
const QString kContexte = QStringLiteral("RecouvrementMembresScreen");

// The server is sent the plain words "epargne" and "credit", not the accented kEpargne and kCredit
// that the screen works with.
ChampsRecouvrement champsProduits(const char* type, const QString& idm, const QString& idSuc) {
  return {{QStringLiteral("action"), QStringLiteral("get_produits")},
          {QStringLiteral("type"), QString::fromLatin1(type)},
          {QStringLiteral("idm"), idm},
          {QStringLiteral("id_suc"), idSuc}};
}
// The exact text "oui" selects the server; a preference that is not set falls back to the local
// tables. It is read on each call, so a change counts from the next load or report.
bool enLigne() {
  return preference::texte(QStringLiteral("internet_only"), QStringLiteral("non")) == QLatin1String("oui");
}

QPushButton* grandBouton(const QString& nom, const QString& titre, const QString& sous, const char* couleur,
                         QWidget* parent) {
  auto* b = bouton::simple(titre + QLatin1Char('\n') + sous, parent, {}, nom, 96);
  b->setCursor(Qt::PointingHandCursor);
  b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:12px;"
                                  "font-size:15px;font-weight:bold;padding:10px;}"
                                  "QPushButton:disabled{background:#9E9E9E;}")
                       .arg(QLatin1String(couleur)));
  return b;
}

// A picker sheet: a title, the lines the caller adds, and "Annuler".
QDialog* feuille(QWidget* ecran, const QString& nom, const QString& titre, QVBoxLayout** lignes) {
  // The sheet deletes itself once closed, so callers must not delete it or keep the pointer. They
  // fill *lignes and then call open(), which returns at once; nothing here shows the dialog.
  auto* d = new QDialog(ecran->window());
  d->setObjectName(nom);
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  d->setMinimumWidth(340);
  auto* l = new QVBoxLayout(d);
  auto* t = new QLabel(titre, d);
  t->setProperty("role", "titre");
  t->setWordWrap(true);
  l->addWidget(t);
  auto* zone = defilement::zone(d);
  auto* contenu = new QWidget(zone);
  *lignes = new QVBoxLayout(contenu);
  (*lignes)->setContentsMargins(0, 0, 0, 0);
  zone->setWidget(contenu);
  l->addWidget(zone, 1);
  auto* annuler = bouton::simple(QStringLiteral("Annuler"), d, "discret", QStringLiteral("annuler"));
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  l->addWidget(annuler, 0, Qt::AlignRight);
  poserVoile(d);
  return d;
}

// The two-argument arg() fills both places in one pass, so a product name that itself holds "%1"
// is left as it is. Badge 1 and title Riz give "(1)  Riz"; sous adds a second line and more
// height.
QPushButton* ligne(QWidget* parent, const QString& nom, const QString& badge, const QString& titre,
                   const QString& sous = {}) {
  auto* b = new QPushButton(
      QStringLiteral("(%1)  %2").arg(badge, titre) + (sous.isEmpty() ? QString() : QLatin1Char('\n') + sous),
      parent);
  b->setObjectName(nom);
  b->setMinimumHeight(sous.isEmpty() ? 40 : 52);
  b->setStyleSheet(QStringLiteral("text-align:left;padding:6px 12px;"));
  return b;
}
}  // namespace
}  // namespace recouvrementMembresScreen

RecouvrementMembresScreen::RecouvrementMembresScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RecouvrementMembresScreen"));
  _secteur = preference::texte(QStringLiteral("secteur"));
  auto* racine = disposition::colonne(this, {}, 0);
  racine->addWidget(barreTitre(this, QStringLiteral("Stituation des Membres")));
  // The co-operative's own home, not the page under this one.
  if (auto* retour = findChild<QToolButton*>(QStringLiteral("retour"))) {
    // Drops the connections this button has to the screen; one left in place would run along with
    // the replacement below.
    retour->disconnect(this);
    connect(retour, &QToolButton::clicked, this,
            [this] { Navigateur::de(this)->replace(QStringLiteral("DashboardPage")); });
  }
  auto* corps = disposition::colonne(nullptr, {16, 16, 16, 16}, 12);
  racine->addLayout(corps);
  auto* carte = carte::cadre(this, QStringLiteral("carteBoutons"));
  auto* boutons = new QHBoxLayout(carte);
  boutons->setSpacing(12);
  const bool ong = estSecteur(_secteur, u"ONG");
  _epargne = recouvrementMembresScreen::grandBouton(
      QStringLiteral("epargne"), ong ? QStringLiteral("Cotisations") : QStringLiteral("Épargnes"),
      QStringLiteral("Dépôts, retraits et soldes"), "#2E7D32", carte);
  _credit =
      recouvrementMembresScreen::grandBouton(QStringLiteral("credit"), QStringLiteral("Crédits"),
                                             QStringLiteral("Octrois, rembours et soldes"), "#EF6C00", carte);
  _epargne->setIcon(QIcon::fromTheme(QStringLiteral("wallet")));
  _credit->setIcon(QIcon::fromTheme(QStringLiteral("credit-card")));
  boutons->addWidget(_epargne);
  boutons->addWidget(_credit);
  corps->addWidget(carte);
  connect(_epargne, &QPushButton::clicked, this,
          [this] { _showDeviseSelectionModal(rapportRecouvrement::kEpargne); });
  connect(_credit, &QPushButton::clicked, this,
          [this] { _showDeviseSelectionModal(rapportRecouvrement::kCredit); });

  _choix = carte::cadre(this, QStringLiteral("choix"));
  auto* lc = new QVBoxLayout(_choix);
  _libelleDevise = new QLabel(_choix);
  _libelleDevise->setObjectName(QStringLiteral("libelleDevise"));
  _libelleProduit = new QLabel(_choix);
  _libelleProduit->setObjectName(QStringLiteral("libelleProduit"));
  lc->addWidget(_libelleDevise);
  lc->addWidget(_libelleProduit);
  _choix->hide();
  corps->addWidget(_choix);
  corps->addStretch(1);

  // The veil belongs to no layout, so that it can lie over the whole page; resizeEvent and
  // setOccupe give it its size.
  _voile = new QWidget(this);
  _voile->setObjectName(QStringLiteral("voileRapport"));
  _voile->setAttribute(Qt::WA_StyledBackground);
  _voile->setStyleSheet(QStringLiteral("#voileRapport{background:rgba(0,0,0,140);}"));
  auto* lv = new QVBoxLayout(_voile);
  auto* cv = carte::cadre(_voile);
  cv->setAutoFillBackground(true);
  auto* lcv = disposition::colonne(cv, {24, 20, 24, 20});
  lcv->addWidget(new Anneau(36, cv), 0, Qt::AlignHCenter);
  auto* texte = new QLabel(
      QStringLiteral("Génération du rapport en cours...\nCela peut prendre quelques instants"), cv);
  texte->setAlignment(Qt::AlignCenter);
  lcv->addWidget(texte);
  lv->addWidget(cv, 0, Qt::AlignCenter);
  _voile->hide();

  // The loads are independent: one may fail and the other still fill its list. No button waits for
  // them, so a sheet shows what has arrived when it opens.
  lancerTache(_loadDevises(), recouvrementMembresScreen::kContexte);
  lancerTache(chargerProduits(), recouvrementMembresScreen::kContexte);
  // In local mode operations feeds the currencies and the other two tables feed the products. The
  // callback starts the currencies as a task of their own and hands the products' task back to its
  // caller.
  suiviReception::suivre(
      this,
      {QStringLiteral("operations"), QStringLiteral("produit_credit"), QStringLiteral("produit_epargne")},
      [this] {
        lancerTache(_loadDevises(), recouvrementMembresScreen::kContexte);
        return chargerProduits();
      });
}

void RecouvrementMembresScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(rect());
}

// The veil stops the mouse, but a button could still be pressed from the keyboard, so both are
// disabled too; this keeps a second report from starting during the first. raise() puts the veil
// above its siblings.
void RecouvrementMembresScreen::setOccupe(bool oui) {
  _occupe = oui;
  _epargne->setEnabled(!oui);
  _credit->setEnabled(!oui);
  _voile->setGeometry(rect());
  _voile->setVisible(oui);
  if (oui) _voile->raise();
}

// A null _devise means that no currency has been picked, and hides the card. The labels hold HTML,
// so names are escaped: a "<" in a product's name would otherwise be read as the start of a tag.
void RecouvrementMembresScreen::montrerChoix() {
  _choix->setVisible(!_devise.isNull());
  _libelleDevise->setText(QStringLiteral("<span style='color:#2E7D32'>✔</span> Devise: "
                                         "<b style='color:#1976D2'>%1</b>")
                              .arg(_devise.toHtmlEscaped()));
  _libelleProduit->setVisible(!_produit.isEmpty());
  _libelleProduit->setText(
      QStringLiteral("<span style='color:#EF6C00'>▦ %1</span>").arg(_produit.toHtmlEscaped()));
}

// The result is stored through moi because the screen may be destroyed while the coroutine is
// suspended. The list is built aside and replaces the old one at the end; on failure the old one
// stays and the error goes to the log, not to the user.
QCoro::Task<> RecouvrementMembresScreen::_loadDevises() {
  QPointer<RecouvrementMembresScreen> moi = this;
  const QString idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc"));
  try {
    QStringList devises;
    if (recouvrementMembresScreen::enLigne()) {
      // Named first: a braced list in the awaited call does not build under this compiler.
      ChampsRecouvrement champs{{QStringLiteral("action"), QStringLiteral("get_devises")},
                                {QStringLiteral("idm"), idm},
                                {QStringLiteral("id_suc"), idSuc}};
      const QVariantMap o = co_await rapportRecouvrement::_apiEpargnePost(std::move(champs));
      for (const Row& r : rapportRecouvrement::_apiListe(o.value(QStringLiteral("data"))))
        if (const QString d = r.value(QStringLiteral("devise")).toString(); !d.isEmpty()) devises << d;
    } else {
      Executor* base = co_await DatabaseService::instance().database();
      // A row whose status is NULL is left out too, since NULL <> '1' is not true in SQL.
      const Rows lignes = base->rawQuery(
          QStringLiteral(
              "SELECT DISTINCT devise FROM operations WHERE idm = ? AND id_suc = ? AND status <> '1'"),
          QVariantList{idm, idSuc});
      for (const Row& r : lignes) devises << r.value(QStringLiteral("devise")).toString();
    }
    if (moi) moi->_devises = devises;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement devises: ") + QString::fromUtf8(e.what());
  }
}

// Both lists are assigned together once both have been read, so if the second request fails the
// first answer is dropped too and the earlier pair stays. The failure is logged without a message
// on the screen.
QCoro::Task<> RecouvrementMembresScreen::chargerProduits() {
  QPointer<RecouvrementMembresScreen> moi = this;
  const QString idm = preference::texte(QStringLiteral("idm")),
                idSuc = preference::texte(QStringLiteral("idsuc"));
  try {
    Rows epargne, credit;
    if (recouvrementMembresScreen::enLigne()) {
      const QVariantMap oe = co_await rapportRecouvrement::_apiEpargnePost(
          recouvrementMembresScreen::champsProduits("epargne", idm, idSuc));
      const QVariantMap oc = co_await rapportRecouvrement::_apiEpargnePost(
          recouvrementMembresScreen::champsProduits("credit", idm, idSuc));
      epargne = rapportRecouvrement::_apiListe(oe.value(QStringLiteral("data")));
      credit = rapportRecouvrement::_apiListe(oc.value(QStringLiteral("data")));
    } else {
      Executor* base = co_await DatabaseService::instance().database();
      // A table name cannot be a bound parameter, so arg() puts it in from fixed words; the two
      // ids stay bound values.
      const QString sql = QStringLiteral(
          "SELECT * FROM %1 WHERE idm = ? AND id_suc = ? AND status = '0' ORDER BY produit ASC");
      const QVariantList args{idm, idSuc};
      epargne = base->rawQuery(sql.arg(QStringLiteral("produit_epargne")), args);
      credit = base->rawQuery(sql.arg(QStringLiteral("produit_credit")), args);
    }
    if (moi) {
      moi->_produitsEpargne = epargne;
      moi->_produitsCredit = credit;
    }
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur chargement produits: ") + QString::fromUtf8(e.what());
  }
}

// Shows the currencies held at this moment; a reload does not change an open sheet. With none
// loaded, it has just its title and "Annuler".
void RecouvrementMembresScreen::_showDeviseSelectionModal(const QString& type) {
  QVBoxLayout* lignes = nullptr;
  QDialog* d = recouvrementMembresScreen::feuille(
      this, QStringLiteral("dialogueDevises"),
      QStringLiteral("Sélectionner la devise - Rapport ") + rapportRecouvrement::libelle(type, _secteur),
      &lignes);
  for (int i = 0; i < _devises.size(); ++i) {
    const QString devise = _devises.at(i);
    auto* b = recouvrementMembresScreen::ligne(d, QStringLiteral("devise_%1").arg(i), devise, devise);
    lignes->addWidget(b);
    // Copies are captured because the click comes after this function has returned. The product is
    // cleared so that the card does not pair the new currency with the product of an earlier
    // report; cancelling the next sheet leaves the currency shown alone.
    connect(b, &QPushButton::clicked, this, [this, d, type, devise] {
      d->accept();
      _devise = devise;
      _produit.clear();
      montrerChoix();
      _showProduitSelectionModal(type, devise);
    });
  }
  lignes->addStretch(1);
  d->open();
}

void RecouvrementMembresScreen::_showProduitSelectionModal(const QString& type, const QString& devise) {
  QVBoxLayout* lignes = nullptr;
  QDialog* d =
      recouvrementMembresScreen::feuille(this, QStringLiteral("dialogueProduits"),
                                         QStringLiteral("Sélectionner le produit / catégorie - Rapport ") +
                                             rapportRecouvrement::libelle(type, _secteur),
                                         &lignes);
  auto* tous = recouvrementMembresScreen::ligne(d, QStringLiteral("tous"), QStringLiteral("✱"),
                                                QStringLiteral("Tous les produits"));
  tous->setProperty("role", "principal");
  lignes->addWidget(tous);
  // Empty texts stand for all products: the title then ends in "Tous produits" and the file name
  // in "_tous".
  connect(tous, &QPushButton::clicked, this, [this, d, type, devise] {
    d->accept();
    lancerTache(_generateReport(type, devise, {}, {}), recouvrementMembresScreen::kContexte);
  });
  auto* filet = new QFrame(d);
  filet->setFrameShape(QFrame::HLine);
  lignes->addWidget(filet);
  // A reference is enough for the loop, which does not wait. nom and iu are copied for each
  // button, so a reload that replaces the list does not touch an open sheet.
  const Rows& produits = type == rapportRecouvrement::kEpargne ? _produitsEpargne : _produitsCredit;
  for (int i = 0; i < produits.size(); ++i) {
    const QString nom = produits.at(i).value(QStringLiteral("produit")).toString();
    const QString iu = produits.at(i).value(QStringLiteral("iu")).toString();
    auto* b = recouvrementMembresScreen::ligne(d, QStringLiteral("produit_%1").arg(i), QString::number(i + 1),
                                               nom, QStringLiteral("IU: ") + iu);
    lignes->addWidget(b);
    connect(b, &QPushButton::clicked, this, [this, d, type, devise, nom, iu] {
      d->accept();
      lancerTache(_generateReport(type, devise, nom, iu), recouvrementMembresScreen::kContexte);
    });
  }
  lignes->addStretch(1);
  d->open();
}

// The texts are taken by value: the coroutine can outlive the click handler that starts it, and
// references to the handler's strings could dangle after a wait. After setOccupe(true), every way
// out with the screen alive must reach setOccupe(false), or the page stays covered.
QCoro::Task<> RecouvrementMembresScreen::_generateReport(QString type, QString devise, QString produit,
                                                         QString iuProduit) {
  QPointer<RecouvrementMembresScreen> moi = this;
  setOccupe(true);
  _produit = produit;
  montrerChoix();
  try {
    rapportRecouvrement::Entreprise e;
    const EnteteEntreprise firme = EnteteEntreprise::lire({.entreprise = QStringLiteral("Entreprise")});
    e.nom = firme.entreprise;
    e.adresse = firme.adresse;
    e.telephone = firme.telephone;
    const QString idm = preference::texte(QStringLiteral("idm")),
                  idSuc = preference::texte(QStringLiteral("idsuc"));
    rapportRecouvrement::Donnees d;
    if (recouvrementMembresScreen::enLigne())
      d = co_await rapportRecouvrement::donneesEnLigne(type, devise, iuProduit, idm, idSuc);
    else
      d = co_await rapportRecouvrement::donneesLocales(type, devise, iuProduit, idm, idSuc);
    // The screen may have gone during the wait, so this check must come before _secteur is read.
    // No other wait happens until proposer, so one check covers the lines between.
    if (!moi) co_return;
    const QString titre = rapportRecouvrement::titre(type, _secteur, devise, produit);
    const QString fichier = rapportRecouvrement::_generatePdf(d, type, _secteur, devise, produit, e);
    rapportGenere::Options o;
    o.titre = titre;
    o.texte = QStringLiteral("Que souhaitez-vous faire avec ce rapport ?");
    o.boutons = {rapportGenere::Sauvegarder, rapportGenere::Afficher, rapportGenere::Partager,
                 rapportGenere::Fermer};
    o.libelleFermer = QStringLiteral("Annuler");
    o.textePartage = titre;
    // The saved copy is named after the title, for example "Rapport_Crédit_-_USD_-_Tous_produits".
    // The lambda owns this text and does not capture the screen; replace() works on a copy because
    // titre is const.
    o.sauvegarde = [nom = QString(titre).replace(QLatin1Char(' '), QLatin1Char('_'))](const QString& f) {
      return rapportRecouvrement::_savePdfToAppDirectory(f, nom);
    };
    // The veil stays up until this wait is over, and an error thrown during it lands in the catch
    // below.
    co_await rapportGenere::proposer(moi.data(), fichier, std::move(o));
  } catch (const std::exception& ex) {
    if (moi)
      BarreMessage::montrer(moi, QStringLiteral("Erreur: ") + QString::fromUtf8(ex.what()), 4000,
                            QColor(0xC6, 0x28, 0x28));
  }
  // Placed after the try so that success and failure both get here; moi is tested again because
  // the screen may have closed during the last wait.
  if (moi) moi->setOccupe(false);
}
