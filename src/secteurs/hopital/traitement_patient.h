#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "impression/format_pdf.h"

#include "secteurs/hopital/sejour_hopital.h"
#include "secteurs/hopital/sortie_hopital.h"
#include "ui/declarations_widgets.h"

class ModeleLignes;
class ModeleSuggestions;
struct EnvoiHopital;

// The working page of one occupied bed: the occupant's care plan with today's status of each line,
// its dialogs, the day's administrations, payments against the stay and the stay's documents.
class Traitementpatient : public QWidget {
  Q_OBJECT
 public:
  Traitementpatient(QString codeLit, QString codeChambre, double tarifJournalier, QString idPatient,
                    QString nomPatient, QString iuHospital, QWidget* parent = nullptr);
  ~Traitementpatient() override;

  const LitSejour& lit() const { return _lit; }
  const Rows& soinsCharges() const { return _soinsCharges; }
  const Rows& soinsAffiches() const;
  const ChiffresSejour& chiffres() const { return _chiffres; }
  bool enCours() const { return _enCours; }
  const QList<ProduitSoin>& suggestions() const;
  QListView* liste() const { return _liste; }
  // Where a card's button lies in the list's viewport: 0 delete, 1 edit, 2 administer.
  QRect rectBouton(int rang, int bouton) const;

  void _loadSoins();
  void _filterSoins();
  void infoPatient();
  // The menu as it opens, its figures computed again.
  QMenu* construireMenu();

  // Care dialogs; each returns the dialog shown.
  QDialog* montrerFenetre();
  QDialog* _showupdateConfirmationDialog(const Row& soin);
  QCoro::Task<> _showDeleteConfirmationDialog(qint64 id);
  void _updateStatusToDeleted(qint64 id);
  QDialog* _selectForme();
  void rechercherClients(const QString& texte);
  void selectionnerClient(const ProduitSoin& produit);
  QDialog* pointer(const Row& soin);

  QDialog* _openPayer();
  QCoro::Task<> _openSalesPaiement(double montant);
  void jouerSonClic();

  QCoro::Task<> _openSalesReportFacture();
  QCoro::Task<> _openSalesReportRDV10();
  QDialog* _selectDateRangeRDV();
  QCoro::Task<> _openSalesReportRDV(QString iuMedecin);

  // The discharge dialog, its confirmation and the voucher printed after it.
  QDialog* _openSortie();
  QCoro::Task<> _openBonsdeSortie(QString iuHospital, QString iu);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* o, QEvent* e) override;

 private:
  friend class DelegueSoins;
  void setEnCours(bool oui);
  void envoyer(std::initializer_list<const EnvoiHopital*> envois);
  void message(const QString& texte, bool erreur = false);
  void choisirInfirmier(QPointer<QLineEdit> nom, QPointer<QLineEdit> id);
  void actionCarte(int rang, int bouton);
  QCoro::Task<> imprimer(std::function<QCoro::Task<QByteArray>(FormatPdf)> constructeur);

  LitSejour _lit;
  Rows _soinsCharges;
  ChiffresSejour _chiffres;
  DuSortie _du;  // what the discharge leaves to pay
  bool _enCours = false;
  SaisieSoin _ajout;  // the add dialog's texts live as long as the screen
  QPointer<QLineEdit> _formeAjout, _formeEdition, _descriptionAjout, _prixAjout;
  QPointer<QListView> _listeSuggestions;
  bool _choixSuggestion = false;

  QLineEdit* _recherche = nullptr;
  QListView* _liste = nullptr;
  ModeleLignes* _modele = nullptr;
  ModeleSuggestions* _suggestions = nullptr;
  QToolButton* _menu = nullptr;
  QPushButton* _ajouter = nullptr;
  QWidget* _voile = nullptr;
};
