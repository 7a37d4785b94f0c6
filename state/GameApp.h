#pragma once
// The application object: launch set-up, the set-up of every manager with a
// freshly loaded record, the save of all thirteen records, analytics counts,
// and going to the background and back. The runner makes one and calls the
// three entry points on the main thread.

namespace engine {
class Scene;
}  // namespace engine

class GameApp {
  public:
    GameApp() = default;
    virtual ~GameApp() = default;
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Content scale 2, search paths "hd" then "data", the 394 x 700 exact-fit
    // design, every manager set up, 1/60 s frames, the lobby as first scene.
    virtual bool OnLaunch();
    // Frame loop stopped, coins posted, counts sent, the chest notification,
    // everything saved, progress uploaded, the battle's pause panel, director
    // and audio paused.
    virtual void OnEnterBackground();
    // Frame loop and audio back, server clock check, the battle's pause panel
    // again unless back from a game-services screen or the sign-in cover.
    virtual void OnEnterForeground();

    // Every manager gets a new record, loaded, in the order Energy, Money,
    // Social, Level, GameHelper, Ad, CrossPromote, Hero, HeroSkill, Invest,
    // Stage, Wizard, Knight, with the steps around each load. Also run by the
    // cloud restore.
    // Starts decoding the lobby's images on the loader threads, the first
    // screen's first (also done by OnLaunch; the names already queued are
    // skipped).
    static void PreloadLaunchImages();
    // What a launch can start before the settings store opens: the images
    // above, and the level table read on a worker thread.
    static void PrepareLaunch();
    static void InitMangerAll();
    // SaveData of the thirteen records in the same order, in one transaction
    // of the settings store.
    static void SaveDataAll();
    // The analytics count events: day, play and share counts, each with its
    // bucket event.
    static void GameLog();

    // The screens the application starts and pauses, registered by the
    // screens (lobby/ScreenHooks.cpp, at program start); nothing
    // below the screens includes one. The lobby's scene is the first scene of a launch
    // and the fresh lobby after a cloud restore (nullptr before it is
    // registered); the battle pause shows the battle's pause panel.
    using SceneFactory = engine::Scene* (*)();
    using ScreenAction = void (*)();
    static void SetLobbyScene(SceneFactory factory);
    static engine::Scene* NewLobbyScene();
    static void SetBattlePause(ScreenAction pause);

    // The bucket event of each count.
    static const char* DayCountBucket(int days);
    static const char* PlayCountBucket(int plays);
    static const char* SocialCountBucket(int shares);

  private:
    // The share counters of SocialData against the host's date.
    static void DailySocialReset();
};
