// Refreshes of the mission centre overlap with each other and with writes of the synchronisation.
#include <thread>

#include "practice/MissionCenterViewController.h"
#include "practice/MissionCollectionView.h"
#include "tests/practice/MissionFixture.h"

namespace zorbe::test {
namespace {

using MissionCenterConcurrencyTest = MissionTest;

// Refreshes run on the main thread while a second thread stores papers, so a refresh may read the
// table between two inserts.
TEST_F(MissionCenterConcurrencyTest, OverlappingRefreshesEndWithTheLatestList) {
  auto centre = std::make_shared<MissionCenterViewController>();
  centre->startSynchronisation = [] {};
  nav = std::make_shared<platform::NavigationController>(centre);
  window->setRootViewController(nav);
  settleWork();
  const auto now = platform::time::now();
  std::thread writer([&] {
    for (int i = 0; i < 12; ++i) storePaper(std::to_string(i + 1), before(now, 100 + i));
  });
  for (int i = 0; i < 20; ++i) {
    centre->refreshDataSource();
    runPending();
  }
  writer.join();
  // Only a refresh begun after the join is sure to find all twelve papers; those in the loop may
  // have read fewer.
  centre->refreshDataSource();
  settleWork();
  EXPECT_EQ(centre->dataSource.size(), 12u);
  // Twelve papers plus the add tile.
  EXPECT_EQ(centre->missionCollectionView->numberOfItemsInSection(0), 13);
}

}  // namespace
}  // namespace zorbe::test
