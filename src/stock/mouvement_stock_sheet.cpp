/*
 * Builds the movement form for one product as a sheet at the bottom of its parent window, reads it
 * into a SaisieMouvement and hands that to mouvementStock::enregistrer. surOperation shows the
 * blocks the chosen operation needs and has the sheet resized. Saving runs in sauver, a coroutine
 * working on copies and a guarded pointer, because the sheet may be closed before the save ends.
 * After a success the listing is told first, then the send's fingerprint is forgotten, local rows
 * are sent, and the sheet closes last. A refusal or a failure opens a dialog and gives the form
 * back.
 */
#include "stock/mouvement_stock_sheet.h"

#include <QComboBox>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/operation_unique.h"
#include "core/taches.h"
#include "stock/refus_mouvement.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/icone_theme.h"
#include "ui/libelle.h"
#include "ui/surface.h"
#include "ui/voile.h"

namespace mouvementStockSheet {
namespace {
QIcon iconeCalendrier() {
  // Everything is drawn as a share of the icon's size, so it follows any scale. At 20 by 20 the
  // frame starts at (3, 4.4) and measures 14 by 12.4, the header line lies at 8.12, and the two
  // rings stand at x 7.2 and 12.8.
  return iconeTheme([](QPainter& p, const QSizeF& t, const QColor& c) {
    p.setPen(QPen(c, 1.6));
    const QRectF r(t.width() * 0.15, t.height() * 0.22, t.width() * 0.7, t.height() * 0.62);
    p.drawRoundedRect(r, 2, 2);
    p.drawLine(QPointF(r.left(), r.top() + r.height() * 0.3), QPointF(r.right(), r.top() + r.height() * 0.3));
    p.drawLine(QPointF(r.left() + r.width() * 0.3, t.height() * 0.12),
               QPointF(r.left() + r.width() * 0.3, r.top()));
    p.drawLine(QPointF(r.right() - r.width() * 0.3, t.height() * 0.12),
               QPointF(r.right() - r.width() * 0.3, r.top()));
  });
}

// A caption over its field.
QWidget* bloc(const QString& libelle, QWidget* champ, QWidget* parent, const QString& note = {}) {
  auto* b = new QWidget(parent);
  auto* l = disposition::colonne(b, {}, 4);
  auto* t = libelle::simple(libelle, b);
  // Ties the caption to its field, so assistive tools can announce the field by that name.
  t->setBuddy(champ);
  l->addWidget(t);
  l->addWidget(champ);
  if (!note.isEmpty()) {
    auto* n = new QLabel(note, b);
    n->setProperty("role", "petit");
    n->setWordWrap(true);
    l->addWidget(n);
  }
  return b;
}

// nombre only suggests a keypad to on-screen keyboards. Nothing blocks other characters here;
// refus checks the text at saving.
QLineEdit* champ(const QString& nom, QWidget* parent, bool nombre) {
  auto* c = new QLineEdit(parent);
  c->setObjectName(nom);
  if (nombre) c->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  return c;
}

// The hint shows only while no entry is selected, which is why the lists given one are set back to
// index -1 after filling.
QComboBox* liste(const QString& nom, QWidget* parent, const QString& indication = {}) {
  auto* c = new QComboBox(parent);
  c->setObjectName(nom);
  if (!indication.isEmpty()) c->setPlaceholderText(indication);
  return c;
}

// Opens the date picker on a click of the read-only field.
class OuvreurDate : public QObject {
 public:
  // The field itself is the parent, so the filter lives exactly as long as what it watches.
  OuvreurDate(QObject* parent, std::function<void()> f) : QObject(parent), _f(std::move(f)) {}
  bool eventFilter(QObject* o, QEvent* e) override {
    // The event still goes on to the field, which handles the click as usual.
    if (e->type() == QEvent::MouseButtonRelease) _f();
    return QObject::eventFilter(o, e);
  }

 private:
  std::function<void()> _f;
};
}  // namespace
}  // namespace mouvementStockSheet

QDialog* montrerResultatStock(QWidget* parent, const QString& titre, const QString& message) {
  // Attached to the top-level window so that the dialog outlives the sheet that reported the
  // result. open() returns at once and the dialog deletes itself on closing, so the returned
  // pointer holds only until then.
  auto* d = new QDialog(parent ? parent->window() : nullptr);
  d->setObjectName(QStringLiteral("dialogueResultat"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  d->setWindowTitle(titre);
  d->setMinimumWidth(340);
  auto* l = disposition::colonne(d, {24, 20, 24, 16}, 12);
  auto* t = libelle::simple(titre, d, "titre", QStringLiteral("titreResultat"));
  auto* m = libelle::enveloppe(message, d, {}, QStringLiteral("messageResultat"));
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "lien", QStringLiteral("okResultat"));
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  l->addWidget(t);
  l->addWidget(m);
  l->addWidget(ok, 0, Qt::AlignRight);
  clavier::premierFocus(d, ok);
  clavier::actionPrincipale(d, ok);
  poserVoile(d);
  d->open();
  return d;
}

MouvementStockSheet::MouvementStockSheet(ContexteMouvement ctx, Row produit, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr), _ctx(std::move(ctx)), _produit(std::move(produit)) {
  setObjectName(QStringLiteral("mouvementStock"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAttribute(Qt::WA_StyledBackground);
  setProperty("role", "feuille");
  // Read from the member, because the parameter has been moved from by now.
  const ReglagesMouvement& r = _ctx.reglages;
  const QString nom = _produit.value(QStringLiteral("produit")).toString();
  setWindowTitle(QStringLiteral("Opération Stock : ") + nom);

  auto* racine = disposition::colonne(this, {});
  auto* defilement = defilement::zone(this);
  defilement->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* contenu = surface::fond(defilement, "transparent");
  auto* l = disposition::colonne(contenu, {20, 16, 20, 20}, 10);
  auto* poignee = new QLabel(contenu);
  poignee->setProperty("role", "poignee");
  poignee->setFixedSize(40, 5);
  l->addWidget(poignee, 0, Qt::AlignHCenter);
  auto* titre = libelle::enveloppe(QStringLiteral("Opération Stock : ") + nom, contenu, "titre",
                                   QStringLiteral("titreMouvement"));
  l->addWidget(titre);

  _pa = mouvementStockSheet::champ(QStringLiteral("prixAchat"), contenu, true);
  // Must be prixInitial's text: an untouched field is recognised by it when the prices are
  // checked.
  _pa->setText(mouvementStock::prixInitial(_produit.value(QStringLiteral("pa"))));
  auto* blocPa = mouvementStockSheet::bloc(QStringLiteral("Prix d'achat"), _pa, contenu);
  // Hidden rather than left out, so saisie() still reads the stored purchase price for a user who
  // is not an admin.
  blocPa->setVisible(r.admin());
  _pv = mouvementStockSheet::champ(QStringLiteral("prixVente"), contenu, true);
  _pv->setText(mouvementStock::prixInitial(_produit.value(QStringLiteral("pv"))));
  _quantite = mouvementStockSheet::champ(QStringLiteral("quantite"), contenu, true);
  auto* prix = disposition::ligne(12);
  prix->addWidget(blocPa, 1);
  prix->addWidget(mouvementStockSheet::bloc(QStringLiteral("Prix de vente"), _pv, contenu), 1);
  l->addLayout(prix);

  _operation = mouvementStockSheet::liste(QStringLiteral("operation"), contenu, QStringLiteral("Choisir"));
  for (const QString& op : mouvementStock::operations(r.enLigne())) _operation->addItem(op, op);
  // Nothing is chosen in advance: the user has to pick the direction of the movement, and refus
  // asks for it if they did not.
  _operation->setCurrentIndex(-1);
  auto* quantiteOp = disposition::ligne(12);
  quantiteOp->addWidget(mouvementStockSheet::bloc(QStringLiteral("Quantité"), _quantite, contenu), 1);
  quantiteOp->addWidget(mouvementStockSheet::bloc(QStringLiteral("Opération"), _operation, contenu), 1);
  l->addLayout(quantiteOp);

  _provenance = mouvementStockSheet::liste(QStringLiteral("provenance"), contenu);
  _destination = mouvementStockSheet::liste(QStringLiteral("destination"), contenu);
  _succursale = mouvementStockSheet::liste(QStringLiteral("succursale"), contenu);
  for (const Row& s : _ctx.succursales)
    for (QComboBox* c : {_provenance, _destination, _succursale})
      c->addItem(s.value(QStringLiteral("nom_succursal")).toString(),
                 s.value(QStringLiteral("id_suc")).toString());
  // findData gives -1 if the signed-in branch is not in the list. The origin is then empty and a
  // transfer is refused, while saisie() falls back to the signed-in branch for the other
  // operations.
  _provenance->setCurrentIndex(_provenance->findData(r.idsuc));
  _destination->setCurrentIndex(-1);
  _succursale->setCurrentIndex(_succursale->findData(r.idsuc));
  _blocTransfert = new QWidget(contenu);
  auto* lt = disposition::ligne(_blocTransfert, {}, 12);
  lt->addWidget(
      mouvementStockSheet::bloc(QStringLiteral("Succursale de provenance"), _provenance, _blocTransfert), 1);
  lt->addWidget(
      mouvementStockSheet::bloc(QStringLiteral("Succursale de destination"), _destination, _blocTransfert),
      1);
  l->addWidget(_blocTransfert);
  _blocSuccursale = mouvementStockSheet::bloc(
      QStringLiteral("Succursale"), _succursale, contenu,
      QStringLiteral("Par défaut votre succursale ; vous pouvez opérer dans une autre."));
  l->addWidget(_blocSuccursale);

  _motif = new QPlainTextEdit(contenu);
  _motif->setObjectName(QStringLiteral("motif"));
  _motif->setPlaceholderText(QStringLiteral("Ex. casse, péremption, don, correction…"));
  // Tab moves to the next field instead of being typed into the text.
  _motif->setTabChangesFocus(true);
  // Room for two lines plus 18 pixels: a line spacing of 16 gives a height of 50.
  _motif->setFixedHeight(_motif->fontMetrics().lineSpacing() * 2 + 18);
  _blocMotif = mouvementStockSheet::bloc(QStringLiteral("Motif (facultatif)"), _motif, contenu);
  l->addWidget(_blocMotif);

  _fournisseur =
      mouvementStockSheet::liste(QStringLiteral("fournisseur"), contenu, QStringLiteral("Choisir"));
  for (const Row& f : _ctx.fournisseurs) {
    const QString n = f.value(QStringLiteral("nom")).toString();
    _fournisseur->addItem(n, n);
  }
  _fournisseur->setCurrentIndex(-1);
  // "detail" comes first and so is selected from the start; with the list hidden, saisie() still
  // reads "detail".
  _type = mouvementStockSheet::liste(QStringLiteral("typeEntree"), contenu);
  _type->addItem(QStringLiteral("detail"), QStringLiteral("detail"));
  _type->addItem(QStringLiteral("gros"), QStringLiteral("gros"));
  auto* fournisseurType = disposition::ligne(12);
  // With the setting off the list exists all the same, since saisie() and _champs use it. It has
  // to be hidden because, outside any layout, it would show in the corner of the form. The type,
  // the expiry date and the lot number below follow the same rule.
  if (r.gererFournisseur == QLatin1String("oui"))
    fournisseurType->addWidget(
        mouvementStockSheet::bloc(QStringLiteral("Fournisseur"), _fournisseur, contenu), 1);
  else
    _fournisseur->hide();
  if (r.venteGrosDetail == QLatin1String("oui"))
    fournisseurType->addWidget(mouvementStockSheet::bloc(QStringLiteral("Type"), _type, contenu), 1);
  else
    _type->hide();
  l->addLayout(fournisseurType);

  _dateExpiration = mouvementStockSheet::champ(QStringLiteral("dateExpiration"), contenu, false);
  // The date enters only through the picker, so its text is always in the stored format and
  // saisie() passes it on unchanged.
  _dateExpiration->setReadOnly(true);
  auto* calendrier =
      _dateExpiration->addAction(mouvementStockSheet::iconeCalendrier(), QLineEdit::TrailingPosition);
  calendrier->setText(QStringLiteral("Date d'expiration"));
  // The icon is a small button of its own inside the field, so its clicks do not reach the filter
  // installed below.
  connect(calendrier, &QAction::triggered, this, &MouvementStockSheet::choisirDate);
  _dateExpiration->installEventFilter(
      new mouvementStockSheet::OuvreurDate(_dateExpiration, [this] { choisirDate(); }));
  _numeroLot = mouvementStockSheet::champ(QStringLiteral("numeroLot"), contenu, false);
  auto* lots = disposition::ligne(12);
  if (r.gererExpiration == QLatin1String("oui")) {
    lots->addWidget(mouvementStockSheet::bloc(QStringLiteral("Date d'expiration"), _dateExpiration, contenu),
                    1);
    lots->addWidget(mouvementStockSheet::bloc(QStringLiteral("Numéro de lot"), _numeroLot, contenu), 1);
  } else {
    _dateExpiration->hide();
    _numeroLot->hide();
  }
  l->addLayout(lots);
  _numeroFacture = mouvementStockSheet::champ(QStringLiteral("numeroFacture"), contenu, false);
  l->addWidget(mouvementStockSheet::bloc(QStringLiteral("Numéro de facture"), _numeroFacture, contenu));

  _bouton =
      bouton::simple(QStringLiteral("ENREGISTRER"), contenu, "primaire", QStringLiteral("enregistrer"), 44);
  _anneau = new Anneau(18, _bouton);
  // Placed by hand over the button: 13 from the top centres an 18-pixel ring in a height of 44.
  _anneau->move(14, 13);
  _anneau->hide();
  connect(_bouton, &QPushButton::clicked, this, &MouvementStockSheet::enregistrer);
  l->addSpacing(6);
  l->addWidget(_bouton);
  l->addStretch();
  defilement->setWidget(contenu);
  racine->addWidget(defilement);

  // The inputs locked while a save runs; a new input belongs here too, or it could be edited
  // during the save.
  _champs = {_pa,    _pv,          _quantite, _operation,      _provenance, _destination,  _succursale,
             _motif, _fournisseur, _type,     _dateExpiration, _numeroLot,  _numeroFacture};
  // Connected after the lists are filled, so building them sets nothing off; the call that follows
  // puts the blocks in their first state.
  connect(_operation, &QComboBox::currentIndexChanged, this, &MouvementStockSheet::surOperation);
  surOperation();
  clavier::premierFocus(this, r.admin() ? _pa : _pv);
  clavier::actionPrincipale(this, _bouton);

  // Set last, so that surOperation's first call skips the resize and the size is worked out once,
  // on the whole form.
  _contenu = contenu;
  ajusterTaille();
}

void MouvementStockSheet::ajusterTaille() {
  QWidget* w = parentWidget();
  if (!w) return;
  const int largeur = std::min(w->width(), 720);
  // The width is fixed first because the height of wrapped text depends on it. Once the height is
  // measured, the limits are lifted so the scroll area can size its content again.
  _contenu->setFixedWidth(largeur);
  _contenu->adjustSize();
  // In a window 700 high, content of 500 gives a sheet of 528, while content of 700 would give 728
  // and is held to 630; the rest is reached by scrolling.
  const int hauteur = std::min(_contenu->sizeHint().height() + 28, int(w->height() * 0.9));
  _contenu->setMinimumWidth(0);
  _contenu->setMaximumWidth(QWIDGETSIZE_MAX);
  setFixedSize(largeur, hauteur);
  // Centred on the window's width and resting on its lower edge: in a window 1000 wide, a sheet of
  // 720 starts 140 from the left.
  move(w->mapToGlobal(QPoint((w->width() - largeur) / 2, w->height() - hauteur)));
}

// Does not wait for the form to close. The sheet deletes itself then, so a caller that keeps the
// pointer must guard it.
MouvementStockSheet* MouvementStockSheet::ouvrir(const ContexteMouvement& ctx, const Row& produit,
                                                 QWidget* ecran) {
  auto* f = new MouvementStockSheet(ctx, produit, ecran);
  poserVoile(f);
  f->open();
  return f;
}

void MouvementStockSheet::surOperation() {
  const QString op = _operation->currentData().toString();
  const bool enLigne = _ctx.reglages.enLigne();
  const bool transfert = op == QLatin1String("Transfert");
  // Leaving a transfer puts its two branches back to their first state, so a later return to it
  // does not start from a hidden earlier choice.
  if (!op.isEmpty() && !transfert) {
    _provenance->setCurrentIndex(_provenance->findData(_ctx.reglages.idsuc));
    _destination->setCurrentIndex(-1);
  }
  // Branch choices exist online only, and at most one of the two blocks shows: a pair for a
  // transfer, a single one for the rest. Before an operation is chosen both stay hidden.
  _blocTransfert->setVisible(enLigne && transfert);
  _blocSuccursale->setVisible(enLigne && !op.isEmpty() && !transfert);
  // A reason is asked only where goods leave the stock without going to another branch.
  _blocMotif->setVisible(op == QLatin1String("Sortie") || op == QLatin1String("Perdu") ||
                         op == QLatin1String("Avarie"));
  if (_contenu) ajusterTaille();
}

void MouvementStockSheet::choisirDate() {
  // Keeps the date from changing once the form has been read for saving.
  if (_enregistrement) return;
  QPointer<MouvementStockSheet> self(this);
  // The pointer is passed as a parameter and not captured: the coroutine's frame copies its
  // parameters, while a capture would vanish with the lambda at the end of this statement.
  lancerTache(
      [](QPointer<MouvementStockSheet> s) -> QCoro::Task<> {
        const QDate aujourdhui = horloge::maintenant().date();
        const auto d = co_await dialogueDate::choisir(s, QStringLiteral("Date d'expiration"), aujourdhui,
                                                      QDate(2000, 1, 1), QDate(2100, 1, 1));
        // Leaves the field as it was if the picker was cancelled, and touches nothing if the sheet
        // was closed meanwhile.
        if (s && d) s->_dateExpiration->setText(d->toString(formatsDate::kJourStocke));
      }(self),
      QStringLiteral("date d'expiration"));
}

// Texts are handed over as typed, since checking and reading them belong to mouvementStock. A list
// without a selection gives an empty text, which refus recognises as a missing choice.
SaisieMouvement MouvementStockSheet::saisie() const {
  SaisieMouvement s;
  s.pa = _pa->text();
  s.pv = _pv->text();
  s.quantite = _quantite->text();
  s.dateExpiration = _dateExpiration->text();
  s.numeroFacture = _numeroFacture->text();
  s.numeroLot = _numeroLot->text();
  s.motif = _motif->toPlainText();
  s.succursaleProvenance = _provenance->currentData().toString();
  s.succursaleDestination = _destination->currentData().toString();
  s.succursale =
      _succursale->currentIndex() >= 0 ? _succursale->currentData().toString() : _ctx.reglages.idsuc;
  s.operation = _operation->currentData().toString();
  s.fournisseur = _fournisseur->currentData().toString();
  s.typeEntree = _type->currentData().toString();
  return s;
}

// The flag guards the handlers, and the locked inputs show the same state to the user. The spaces
// before the busy text leave room for the ring.
void MouvementStockSheet::setEnregistrement(bool actif) {
  _enregistrement = actif;
  for (QWidget* c : _champs) c->setEnabled(!actif);
  _bouton->setEnabled(!actif);
  _bouton->setText(actif ? QStringLiteral("      Traitement en cours...") : QStringLiteral("ENREGISTRER"));
  _anneau->setVisible(actif);
}

void MouvementStockSheet::enregistrer() {
  // A second click or key press during a save would otherwise start a second movement.
  if (_enregistrement) return;
  // Set before the task starts, so the form is already locked at its first wait. Locked inputs can
  // still be read by saisie().
  setEnregistrement(true);
  lancerTache(sauver(QPointer<MouvementStockSheet>(this), _ctx, _produit, saisie()),
              QStringLiteral("mouvement de stock"));
}

// Takes copies and uses no member without testing self first: the save goes on to its end even if
// the sheet is closed during it.
QCoro::Task<> MouvementStockSheet::sauver(QPointer<MouvementStockSheet> self, ContexteMouvement ctx,
                                          Row produit, SaisieMouvement s) {
  ResultatMouvement res;
  try {
    res = co_await mouvementStock::enregistrer(ctx.reglages, produit, s);
  } catch (const RefusMouvement& e) {
    if (self) {
      montrerResultatStock(self, QStringLiteral("Erreur"), e.message());
      self->setEnregistrement(false);
    }
    co_return;
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur : ") + texteErreur(e);
    if (self) {
      montrerResultatStock(
          self, QStringLiteral("Erreur"),
          QStringLiteral("Erreur lors de l'ajout : ") + QStringLiteral("Exception: ") + texteErreur(e));
      self->setEnregistrement(false);
    }
    co_return;
  }
  // Depends on the screen and not on the sheet, so the list is updated even if the form was closed
  // during the save. A movement in another branch leaves the listed figures as they are.
  if (res.courante && ctx.ecran && ctx.apresEcriture) ctx.apresEcriture(produit, res);
  // The screen holds the result now: the same form is a new movement from here on.
  operationUnique::faite(res.empreinte);
  // A local movement is followed at once by the send, and the form stays locked until it ends.
  if (!ctx.reglages.enLigne() && ctx.envoi) co_await ctx.envoi();
  // If the user closed the sheet meanwhile, the save stands and no success dialog appears.
  if (!self || !self->isVisible()) co_return;
  // The dialog's parent is found before accept(), since the sheet is deleted after closing and
  // must not own the dialog.
  QWidget* ecran = ctx.ecran ? ctx.ecran.data() : self->parentWidget();
  if (ctx.ecran) ctx.ecran->update();
  self->accept();
  montrerResultatStock(ecran, QStringLiteral("Succès"), res.message);
}
