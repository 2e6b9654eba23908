# The log pile of bench/physics.cpp built in Godot 3, as a peer for the engine's physics cost:
# capsules of radius 0.15 and height 1 (lying along x), friction 0.6, mass 1, no linear damping,
# the angular damping the engine gives an angular drag of 0.05, gravity 9.81, poured in crib layers
# into a 6 m x 6 m bin walled 16 m high, stepped 400 times at 0.02 s. The layers, the spacing and
# the tilt range are the engine bench's; the tilts are drawn from Godot's own generator, so the two
# piles start alike but not bit for bit (a pile is chaotic within a few dozen steps anyway).
# Godot 3 has no rolling friction setting: its bodies roll freely, which makes its step cheaper.
#
#   godot3-server --no-window --fixed-fps 50 -s bench/peer/log_pile.gd -- LOGS
#
# prints one line: godot3 logs=N steps=400 ms_per_step=X awake_at_end=K engine=NAME
extends SceneTree

const STEP := 0.02
const STEPS := 400
const RADIUS := 0.15
const HEIGHT := 1.0
const BIN_HALF := 3.0
const WALL_HEIGHT := 16.0

var logs := []
var steps_done := -1
var started_usec := 0
var count := 1000

func _init():
	var args = OS.get_cmdline_args()
	for i in range(args.size()):
		if args[i].is_valid_integer():
			count = int(args[i])
	Engine.iterations_per_second = int(round(1.0 / STEP))
	Engine.target_fps = 0
	PhysicsServer.area_set_param(get_root().get_world().space, PhysicsServer.AREA_PARAM_GRAVITY, 9.81)
	var material := PhysicsMaterial.new()
	material.friction = 0.6
	_build_walls(material)
	_build_logs(material)

func _build_walls(material):
	var t := 0.2
	var h := WALL_HEIGHT
	var s := 2 * BIN_HALF
	var walls = [
		[Vector3(0, -0.5, 0), Vector3(s + 2 * t, 1, s + 2 * t)],
		[Vector3(BIN_HALF + t / 2, h / 2, 0), Vector3(t, h, s)],
		[Vector3(-BIN_HALF - t / 2, h / 2, 0), Vector3(t, h, s)],
		[Vector3(0, h / 2, BIN_HALF + t / 2), Vector3(s, h, t)],
		[Vector3(0, h / 2, -BIN_HALF - t / 2), Vector3(s, h, t)]]
	for w in walls:
		var body := StaticBody.new()
		body.physics_material_override = material
		var shape := CollisionShape.new()
		var box := BoxShape.new()
		box.extents = w[1] * 0.5
		shape.shape = box
		body.add_child(shape)
		body.translation = w[0]
		get_root().add_child(body)

func _build_logs(material):
	var rng := RandomNumberGenerator.new()
	rng.seed = 7
	var capsule := CapsuleShape.new()  # Godot's capsule: along local z, height without the caps
	capsule.radius = RADIUS
	capsule.height = HEIGHT - 2 * RADIUS
	var angular_damp := 1.0 - pow(1.0 - 0.05 * STEP, 1.0 / STEP)
	var across := 5
	var along := 14
	for i in range(count):
		var layer := i / (across * along)
		var k := i % (across * along)
		var a := -BIN_HALF + 0.6 + (k / along) * 1.15
		var b := -BIN_HALF + 0.35 + (k % along) * 0.4
		var y := 1.0 + layer * 0.4
		var along_x := layer % 2 == 0
		var p := Vector3(a, y, b) if along_x else Vector3(b, y, a)
		var tilt_x := rng.randf_range(-8.0, 8.0)
		var yaw := (0.0 if along_x else 90.0) + rng.randf_range(-8.0, 8.0)
		var body := RigidBody.new()
		body.mass = 1.0
		body.physics_material_override = material
		body.linear_damp = 0.0
		body.angular_damp = angular_damp
		var shape := CollisionShape.new()
		shape.shape = capsule
		shape.rotation_degrees = Vector3(0, 90, 0)  # the log's length along its own x, as the engine's
		body.add_child(shape)
		body.transform = Transform(Basis(Vector3(deg2rad(tilt_x), deg2rad(yaw), 0)), p)
		get_root().add_child(body)
		logs.append(body)

# Called once before every physics step: the time from the first call to the one after the last
# step covers the steps (and the idle frames between them, which hold nothing here).
func _iteration(_delta):
	steps_done += 1
	if steps_done == 0:
		started_usec = OS.get_ticks_usec()
	elif steps_done == STEPS:
		var ms := (OS.get_ticks_usec() - started_usec) / 1000.0 / STEPS
		var awake := 0
		for body in logs:
			if not body.sleeping:
				awake += 1
		var engine = ProjectSettings.get_setting("physics/3d/physics_engine")
		print("godot3 logs=%d steps=%d ms_per_step=%.3f awake_at_end=%d engine=%s" % [count, STEPS, ms, awake, engine])
		quit()
	return false
