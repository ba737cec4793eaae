#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/types.h"
#include "secteurs/abonnements/paiements_abonnes_service.h"
#include "ui/declarations_widgets.h"

// The subscribers register: the branch's subscribers as cards, filtered by a search text and, when
// the firm manages them by zone, by one zone; the form, the detail, the deletion, and the door to
// the services, the payments and the ID cards.
class AbonnesServiceScreen : public QWidget {
  Q_OBJECT
 public:
  explicit AbonnesServiceScreen(QWidget* parent = nullptr);

  static inline const QStringList kCategories{QStringLiteral("Société"),      QStringLiteral("ONG"),
                                              QStringLiteral("Organisation"), QStringLiteral("Fondation"),
                                              QStringLiteral("Ecole"),        QStringLiteral("Mr"),
                                              QStringLiteral("Mme"),          QStringLiteral("Mlle")};
  // A stored category outside the list shows, and is saved, as "Société".
  static QString categorieAffichee(const QString& stockee);
  // The form's currency: the stored one (outside the list: USD), else the firm's when it is one of
  // the four, else USD.
  static QString deviseAffichee(const QString& stockee, const QString& deviseFirme);

  bool chargement() const { return _chargement; }
  const Rows& tous() const { return _tous; }
  const Rows& affiches() const { return _affiches; }
  const Rows& zones() const { return _zones; }
  QString zoneChoisie() const { return _zoneChoisie; }
  void setZoneChoisie(const QString& iu);
  bool gererParZone() const { return _gererParZone; }
  const std::optional<QList<paiementsAbonnes::Total>>& totaux() const { return _totaux; }
  paiementsAbonnes::Contexte contexte() const { return _c; }

  QCoro::Task<> _init();
  QCoro::Task<> _chargerZones();
  QCoro::Task<> _fetchData();
  void _applyFilter();
  QString _zoneNom(const QString& iu) const;
  // The chooser sheet; automatic, it says nothing when there is no zone.
  QDialog* _choisirZone(bool automatique);
  // The form, empty to create; shown and handed back.
  QDialog* _showAbonneForm(const Row& abonne = {});
  QCoro::Task<> _addAbonne(Row valeurs);
  QCoro::Task<> _updateAbonne(Row abonne, Row valeurs);
  QCoro::Task<> demanderConfirmationSuppression(Row abonne);
  QCoro::Task<> _deleteAbonne(Row abonne);
  QDialog* _showDetail(const Row& abonne);
  void _genererCartes();
  void _onCardMenu(const Row& abonne, const QString& valeur);
  void _onAppBarMenu(const QString& valeur);
  // The service sheet, then the receipt of what the subscriber still owes.
  QCoro::Task<> _addPrestation(Row abonne);
  // The card path: the subscriber of a scanned code gets a service at his unit cost, no password asked.
  void _scanPrestation(const QString& code);
  QCoro::Task<> _enregistrerPrestationDirecte(Row abonne);
  // The pay dialog, then the payment and its receipt.
  QCoro::Task<> _showPayer(Row abonne);
  // After a recorded payment: the message, the reload and the payment's invoice.
  void _apresPaiement(const Row& abonne, const Rows& lignes, const QString& mode);
  // The subscriber's services, each with its state; an administrator cancels pending ones.
  QDialog* _showHistorique(const Row& abonne);
  // The payments of the period, of one subscriber or (empty) of all.
  QDialog* _showPaiements(const Row& abonne = {});
  // The invoice of what the subscriber has not paid yet; nothing is written.
  QCoro::Task<> _genererFacture(Row abonne);
  // A payment's receipt again, for its subscriber or, unknown, for the name on the sale row.
  void _reimprimerPaiement(const Row& vente);
  bool admin() const;
  // The workbook template written to Quovane and opened; the workbook import up to its preview.
  QCoro::Task<> _downloadTemplate();
  QCoro::Task<> _showExcelImport();
  // The zone of an import: its iu, empty for none, nothing when dismissed.
  QCoro::Task<std::optional<QString>> _pickZoneImport();
  QDialog* _showExcelPreview(const QVariantList& rows, const QString& nomSuccursale, const QString& idSuc,
                             bool entete);
  // Tests: the file a user would pick (an empty text: none).
  static void setChoixFichier(std::function<QString(QWidget*)> choix);
  // The hand transfer with the server, over a period the user picks.
  QCoro::Task<> _exportWithRange();
  QCoro::Task<> _importWithRange();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 Q_SIGNALS:
  void charge();

 private:
  void dessiner();
  void ajouterCartes();
  // More cards once the list is scrolled near its end (or is shorter than its view).
  void suiteSiBas();
  QWidget* carte(const Row& abonne);
  QString totalMensuel(const Row& abonne) const;
  // The card's "Total facture": "Indisponible" when the totals could not be read.
  QString _texteTotal(const QString& iu) const;
  void ouvrirRecu(const Row& abonne, const Rows& lignes, const QString& iu, const QString& titre,
                  const QString& mode = {});

  paiementsAbonnes::Contexte _c;
  QString _role;
  bool _gererParZone = false;
  Rows _tous;
  Rows _affiches;
  Rows _zones;
  // Empty when the last load could not read them.
  std::optional<QList<paiementsAbonnes::Total>> _totaux;
  QString _zoneChoisie;
  bool _chargement = false;
  quint64 _demande = 0;
  QLabel* _sousTitre = nullptr;
  QLineEdit* _recherche = nullptr;
  QWidget* _barreZone = nullptr;
  QLabel* _libelleZone = nullptr;
  QProgressBar* _progression = nullptr;
  QVBoxLayout* _cartes = nullptr;
  QScrollArea* _defile = nullptr;
  qsizetype _montrees = 0;  // cards made, the first of the shown subscribers
  QLabel* _vide = nullptr;
  QPushButton* _ajouter = nullptr;
};
